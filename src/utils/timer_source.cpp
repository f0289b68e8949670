#include "utils/timer_source.h"

#include <memory>

#include "platform/scheduler.h"

namespace {

// Timers on the board's scheduler (Qt's timers in the program, a test's manual clock when one is
// installed); a periodic timer re-arms a single shot before each tick.
class SchedulerTimerHandle final : public TimerHandle {
public:
    SchedulerTimerHandle(int ms, bool periodic, std::function<void()> fn)
        : state_(std::make_shared<State>()) {
        state_->scheduler = &Scheduler::instance();
        state_->ms = ms < 0 ? 0 : ms;
        state_->periodic = periodic;
        state_->fn = std::move(fn);
        arm(state_);
    }
    ~SchedulerTimerHandle() override { cancel(); }

    void cancel() override {
        if (!state_->live) return;
        state_->live = false;
        state_->scheduler->cancel(state_->id);
    }

    [[nodiscard]] bool isActive() const override { return state_->live; }

private:
    struct State {
        Scheduler* scheduler = nullptr;
        Scheduler::TimerId id = 0;
        int ms = 0;
        bool periodic = false;
        bool live = true;
        std::function<void()> fn;
    };

    static void arm(const std::shared_ptr<State>& state) {
        std::weak_ptr<State> weak = state;
        state->id = state->scheduler->singleShot(state->ms, [weak] {
            const std::shared_ptr<State> s = weak.lock();
            if (!s || !s->live) return;
            if (s->periodic) {
                arm(s);
            } else {
                s->live = false;
            }
            // Held here: the callback may drop the handle that owns the state.
            const auto fn = s->fn;
            fn();
        });
    }

    std::shared_ptr<State> state_;
};

class SchedulerTimerSource final : public TimerSource {
public:
    std::unique_ptr<TimerHandle> startSingleShot(int ms, std::function<void()> fn) override {
        return std::make_unique<SchedulerTimerHandle>(ms, false, std::move(fn));
    }
    std::unique_ptr<TimerHandle> startPeriodic(int ms, std::function<void()> fn) override {
        return std::make_unique<SchedulerTimerHandle>(ms, true, std::move(fn));
    }
};

}  // namespace

TimerSource& TimerSource::standard() {
    static SchedulerTimerSource source;
    return source;
}
