/*
 * Hands out repaint tasks one frame at a time: takeNext skips tasks of other pages, fills
 * redrawModel and current and sets pending, which blocks further takes until onFramePainted clears
 * it.
 */
#include "ui/f_redraw_task_queue.h"

#include <utility>

void FRedrawTaskQueue::push(FRedrawTask task) { tasks.push_back(std::move(task)); }

void FRedrawTaskQueue::requestFullRedraw() {
    shouldRedraw = true;
    redrawModel.reset();
    current.reset();
    tasks.clear();
    pending = true;
}

void FRedrawTaskQueue::requestResize() {
    shouldResize = true;
    pending = true;
}

bool FRedrawTaskQueue::takeNext(const std::shared_ptr<FPage>& currentPage) {
    if (pending) return false;
    while (!tasks.empty()) {
        FRedrawTask task = std::move(tasks.front());
        tasks.pop_front();
        if (currentPage && task.page && task.page != currentPage) continue;
        redrawModel = task.toRedrawModel();
        current = std::make_unique<FRedrawTask>(std::move(task));
        pending = true;
        return true;
    }
    return false;
}

void FRedrawTaskQueue::onFramePainted() {
    // A resize frame paints without the step's model, so its task returns to the front; a full
    // redraw already covers it.
    if (current && shouldResize && !shouldRedraw) tasks.push_front(std::move(*current));
    current.reset();
    redrawModel.reset();
    shouldRedraw = false;
    shouldResize = false;
    pending = false;
}
