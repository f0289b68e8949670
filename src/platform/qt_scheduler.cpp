/*
 * Runs tasks from timers, drawn frames and the event loop, with context_ as the receiver of the
 * timer connections. Timed tasks stay in timers_ by id until they fire or are cancelled; frame
 * tasks gather in one list that a drawn frame or the fallback timer empties.
 */
#include "platform/qt_scheduler.h"

#include <utility>

#include "platform/run_later.h"

QtScheduler::QtScheduler() {
    frameFallback_.setSingleShot(true);
    frameFallback_.setInterval(kFrameFallbackMs);
    QObject::connect(&frameFallback_, &QTimer::timeout, &context_, [this] { frameDrawn(); });
}

QtScheduler::~QtScheduler() = default;

Scheduler::TimerId QtScheduler::singleShot(int ms, Task task) {
    const TimerId id = nextId_++;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setInterval(std::max(0, ms));
    QObject::connect(timer.get(), &QTimer::timeout, &context_, [this, id, task = std::move(task)] {
        // The timer goes first, so a task that re-arms itself is not cancelled with it.
        auto it = timers_.find(id);
        if (it == timers_.end()) return;
        std::unique_ptr<QTimer> done = std::move(it->second);
        timers_.erase(it);
        // This slot runs inside the timer's own signal, so the timer is left for the event loop to
        // delete.
        done.release()->deleteLater();
        runGuarded(task);
    });
    timer->start();
    timers_.emplace(id, std::move(timer));
    return id;
}

void QtScheduler::cancel(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    timers_.erase(it);
}

void QtScheduler::afterNextFrame(Task task) {
    frameTasks_.push_back(std::move(task));
    // Later tasks do not restart the wait: added at 0 and 30 ms, both are run by the fallback at
    // about 50.
    if (!frameFallback_.isActive()) frameFallback_.start();
}

void QtScheduler::postMicrotask(Task task) {
    runLater(&context_, [task = std::move(task)] { runGuarded(task); });
}

void QtScheduler::frameDrawn() {
    frameFallback_.stop();
    // Tasks registered while these run wait for the following frame.
    std::vector<Task> tasks = std::exchange(frameTasks_, {});
    for (const Task& task : tasks) runGuarded(task);
}
