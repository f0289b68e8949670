#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "ui/f_redraw_model.h"
#include "ui/redraw_task.h"

class FPage;

// The screen's queue of redraw tasks and its three repaint fields (model, full redraw, resize).
// One frame at a time: while a frame is pending nothing new is taken, so a task is never
// overwritten by the next one before it is painted, and taking a task never wipes a full-redraw
// or resize request that is still unpainted.
class RedrawTaskQueue {
public:
    // Queues a task; a stroke's end right behind another one joins it (RedrawTask::canAbsorb).
    void push(RedrawTask task);
    // The next paint rebuilds everything from the page: tasks queued so far are superseded.
    void requestFullRedraw();
    void requestResize();
    // On each frame tick: takes the next task unless a frame is pending. Tasks of another page
    // than `currentPage` (when given) are dropped: their lists would be painted into this page.
    // Returns whether a frame must be scheduled.
    bool takeNext(const std::shared_ptr<FPage>& currentPage = nullptr);
    // After the paint: a task whose model a resize frame skipped goes back to the front.
    void onFramePainted();

    [[nodiscard]] bool framePending() const { return pending; }
    [[nodiscard]] std::size_t size() const { return tasks.size(); }

    FRedrawModelPtr redrawModel;
    bool shouldRedraw = false;
    bool shouldResize = false;

private:
    std::deque<RedrawTask> tasks;
    std::unique_ptr<RedrawTask> current;
    bool pending = false;
};
