#pragma once

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>

#include "platform/scheduler.h"

// Scheduler on Qt's event loop. After-frame tasks run when the screen reports a drawn frame; when
// no frame comes (a hidden or headless window) a fallback timer runs them, so nothing waits for ever.
class QtScheduler : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    TimerId singleShot(int ms, Task task) override;
    void cancel(TimerId id) override;
    void afterNextFrame(Task task) override;
    void postMicrotask(Task task) override;
    void frameDrawn() override;

    // How long after-frame tasks wait for a frame before they run anyway.
    static constexpr int kFrameFallbackMs = 50;

private:
    QObject context_;
    std::map<TimerId, std::unique_ptr<QTimer>> timers_;
    TimerId nextId_ = 1;
    std::vector<Task> frameTasks_;
    QTimer frameFallback_;
};
