/*
 * Keeps a list of shared timer entries and a millisecond counter that moves when a test calls
 * advance(). Starting a timer adds an entry and hands back a handle that refers to it weakly;
 * cancelling or dropping the handle marks the entry dead, and advance() skips dead entries and
 * later erases them.
 */
#pragma once

#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/wb_clock.h"
#include "utils/timer_source.h"

// Timers on a manual clock: nothing fires until advance(); WbClock reads the same clock while the
// source lives, so time stamps follow it.
class ManualTimerSource final : public TimerSource {
public:
    explicit ManualTimerSource(qint64 startMs = 1'700'000'000'000) : base_(startMs) {
        // The clock callback captures this object, so the destructor has to take it out again.
        WbClock::setForTest([this] { return base_ + now_; });
    }
    ~ManualTimerSource() override { WbClock::resetForTest(); }

    std::unique_ptr<TimerHandle> startSingleShot(int ms, std::function<void()> fn) override {
        return add(ms, false, std::move(fn));
    }
    std::unique_ptr<TimerHandle> startPeriodic(int ms, std::function<void()> fn) override {
        return add(ms, true, std::move(fn));
    }

    // Runs every timer due within the next `ms`, in time order (ties in start order).
    void advance(qint64 ms) {
        const qint64 target = now_ + ms;
        // The search starts afresh after each callback, so timers started or cancelled by a
        // callback count at once. A 10 ms periodic timer under advance(35) runs at 10, 20 and 30,
        // and the clock then ends at 35.
        for (;;) {
            std::shared_ptr<Entry> next;
            for (const auto& e : entries_) {
                if (e->live && e->due <= target && (!next || e->due < next->due)) next = e;
            }
            if (!next) break;
            // Set before the callback, so a timer started inside it is due relative to this moment
            // and not to the target.
            now_ = next->due;
            if (next->periodic) {
                // A period of 0 must still move forward by 1 ms, or this loop would never end.
                next->due += std::max(next->period, 1);
            } else {
                next->live = false;
            }
            const auto fn = next->fn;  // the callback may drop its own handle
            fn();
        }
        now_ = target;
        std::erase_if(entries_, [](const auto& e) { return !e->live; });
    }

    [[nodiscard]] qint64 now() const { return now_; }
    [[nodiscard]] int liveTimers() const {
        return int(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->live; }));
    }

private:
    struct Entry {
        qint64 due = 0;
        int period = 0;
        bool periodic = false;
        bool live = true;
        std::function<void()> fn;
    };

    class Handle final : public TimerHandle {
    public:
        explicit Handle(std::weak_ptr<Entry> entry) : entry_(std::move(entry)) {}
        ~Handle() override { cancel(); }
        void cancel() override {
            // The lock fails once advance() has erased the entry, so a late cancel does nothing.
            if (auto e = entry_.lock()) e->live = false;
        }
        bool isActive() const override {
            auto e = entry_.lock();
            return e && e->live;
        }

    private:
        std::weak_ptr<Entry> entry_;
    };

    std::unique_ptr<TimerHandle> add(int ms, bool periodic, std::function<void()> fn) {
        auto e = std::make_shared<Entry>();
        e->period = std::max(ms, 0);
        e->due = now_ + e->period;
        e->periodic = periodic;
        e->fn = std::move(fn);
        entries_.push_back(e);
        return std::make_unique<Handle>(e);
    }

    qint64 base_;
    qint64 now_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
};
