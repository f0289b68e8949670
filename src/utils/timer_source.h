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

// Where the laser, the peer glide and the toast get their timers: the event loop's timers in the
// program, a manual clock in tests. Callbacks run on the GUI thread and may drop their own handle.
class TimerSource {
public:
    virtual ~TimerSource() = default;

    [[nodiscard]] virtual std::unique_ptr<TimerHandle> startSingleShot(int ms, std::function<void()> fn) = 0;
    [[nodiscard]] virtual std::unique_ptr<TimerHandle> startPeriodic(int ms, std::function<void()> fn) = 0;

    // The event loop's timers.
    [[nodiscard]] static TimerSource& qt();
};
