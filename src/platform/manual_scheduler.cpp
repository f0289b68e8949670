/*
 * Keeps a virtual clock and three stores of tasks: timers sorted by due time, frame tasks and
 * microtasks. Advancing the clock or drawing a frame runs the tasks through runGuarded, and the
 * microtasks are drained after each timer and after a frame's tasks.
 */
#include "platform/manual_scheduler.h"

Scheduler::TimerId ManualScheduler::singleShot(int ms, Task task) {
    const TimerId id = nextId_++;
    timers_.emplace(std::make_pair(now_ + std::max(0, ms), id), std::move(task));
    return id;
}

void ManualScheduler::cancel(TimerId id) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->first.second == id) {
            timers_.erase(it);
            return;
        }
    }
}

void ManualScheduler::afterNextFrame(Task task) { frameTasks_.push_back(std::move(task)); }

void ManualScheduler::postMicrotask(Task task) { microtasks_.push_back(std::move(task)); }

void ManualScheduler::frameDrawn() {
    // Taken out first, so a task that asks for another frame waits for the next call.
    std::vector<Task> tasks = std::exchange(frameTasks_, {});
    for (const Task& task : tasks) runGuarded(task);
    runMicrotasks();
}

void ManualScheduler::advance(qint64 ms) {
    const qint64 until = now_ + std::max<qint64>(0, ms);
    while (!timers_.empty() && timers_.begin()->first.first <= until) {
        auto it = timers_.begin();
        now_ = it->first.first;
        // Out of the map before it runs, so the task may arm or cancel timers; one it arms runs in
        // this same call if due by `until`.
        Task task = std::move(it->second);
        timers_.erase(it);
        runGuarded(task);
        runMicrotasks();
    }
    now_ = until;
}

void ManualScheduler::runMicrotasks() {
    while (!microtasks_.empty()) {
        std::vector<Task> tasks = std::exchange(microtasks_, {});
        for (const Task& task : tasks) runGuarded(task);
    }
}
