#pragma once

#include <functional>
#include <memory>

// A running timer. Dropping the handle cancels it, so at most one timer lives per holder.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
    virtual void cancel() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
};

// Where the laser, the peer glide, the toast and the interface poll get their timers: the board's
// scheduler by default, or a manual clock handed in by a test. Callbacks run on the GUI thread and
// may drop their own handle.
class TimerSource {
public:
    virtual ~TimerSource() = default;

    [[nodiscard]] virtual std::unique_ptr<TimerHandle> startSingleShot(int ms, std::function<void()> fn) = 0;
    [[nodiscard]] virtual std::unique_ptr<TimerHandle> startPeriodic(int ms, std::function<void()> fn) = 0;

    // Timers on the board's scheduler (Scheduler::instance() when each timer starts).
    [[nodiscard]] static TimerSource& standard();
};
