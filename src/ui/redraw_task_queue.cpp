/*
 * Hands out repaint tasks one frame at a time: takeNext fills redrawModel and sets pending, then
 * refuses more until onFramePainted clears both.
 */
#include "ui/redraw_task_queue.h"

#include <utility>

void RedrawTaskQueue::push(RedrawTask task) {
    if (!tasks.empty() && tasks.back().canAbsorb(task)) {
        tasks.back().absorb(std::move(task));
        return;
    }
    tasks.push_back(std::move(task));
}

void RedrawTaskQueue::requestFullRedraw() {
    shouldRedraw = true;
    redrawModel.reset();
    current.reset();
    tasks.clear();
    pending = true;
}

void RedrawTaskQueue::requestResize() {
    shouldResize = true;
    pending = true;
}

bool RedrawTaskQueue::takeNext(const std::shared_ptr<FPage>& currentPage) {
    if (pending) return false;
    while (!tasks.empty()) {
        RedrawTask task = std::move(tasks.front());
        tasks.pop_front();
        // A task for another page is dropped for good; a null page on either side passes.
        if (currentPage && task.page && task.page != currentPage) continue;
        redrawModel = task.toRedrawModel();
        current = std::make_unique<RedrawTask>(std::move(task));
        pending = true;
        return true;
    }
    return false;
}

void RedrawTaskQueue::onFramePainted() {
    // If a resize was requested while a task was out, the task returns to the front, so the next
    // takeNext meets it first.
    if (current && shouldResize && !shouldRedraw) tasks.push_front(std::move(*current));
    current.reset();
    redrawModel.reset();
    shouldRedraw = false;
    shouldResize = false;
    pending = false;
}
