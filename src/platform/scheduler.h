#pragma once

#include <QtGlobal>
#include <functional>

// The gestures' and the controller's timers: single shots, "after the next frame has been drawn"
// and "after the current event". The program runs on Qt's timers (QtScheduler); tests install a
// ManualScheduler and step its clock and frames themselves.
class Scheduler {
public:
    using TimerId = quint64;
    using Task = std::function<void()>;

    virtual ~Scheduler();

    // Runs `task` once after `ms` milliseconds; the id cancels it.
    virtual TimerId singleShot(int ms, Task task) = 0;
    virtual void cancel(TimerId id) = 0;
    // Runs `task` once after the next frame has been drawn, in registration order.
    virtual void afterNextFrame(Task task) = 0;
    // Runs `task` after the current event's work, before the next event.
    virtual void postMicrotask(Task task) = 0;
    // The screen reports each drawn frame here.
    virtual void frameDrawn() = 0;

    // The installed scheduler; a QtScheduler unless a test installed another.
    [[nodiscard]] static Scheduler& instance();
    // Installs `scheduler` (not owned) until replaced; null restores the Qt one.
    static void setInstance(Scheduler* scheduler);

protected:
    // Runs a task at an outside edge: an exception is logged and goes no further.
    static void runGuarded(const Task& task);
};
