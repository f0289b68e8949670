#pragma once

#include <QtGlobal>
#include <map>
#include <utility>
#include <vector>

#include "platform/scheduler.h"

// A scheduler whose clock, frames and microtasks move only when a test says so.
class ManualScheduler : public Scheduler {
public:
    TimerId singleShot(int ms, Task task) override;
    void cancel(TimerId id) override;
    void afterNextFrame(Task task) override;
    void postMicrotask(Task task) override;
    void frameDrawn() override;

    // Moves the clock on, running due timers in time order (and the microtasks they post).
    void advance(qint64 ms);
    void runMicrotasks();
    [[nodiscard]] qint64 now() const { return now_; }
    [[nodiscard]] size_t pendingTimers() const { return timers_.size(); }
    [[nodiscard]] size_t pendingFrameTasks() const { return frameTasks_.size(); }

private:
    qint64 now_ = 0;
    TimerId nextId_ = 1;
    // Keyed by (due time, id): equal times run in arming order.
    std::map<std::pair<qint64, TimerId>, Task> timers_;
    std::vector<Task> frameTasks_;
    std::vector<Task> microtasks_;
};
