/*
 * Repaints after copies are made, undone or redone. The end step merges all actions of its message
 * into one area and one list of copies, then tries to paint just those over the content picture
 * before falling back to the page's drawing list. Undo and redo each handle a single action.
 */
#include "painter/f_action_drawer/f_action_copy_drawer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "action/f_action_copy.h"
#include "message/kiv_copy_msg.h"
#include "message/kiv_drawer_message_type.h"

namespace {

using T = KIVDrawerMessageType;

std::shared_ptr<FActionCopy> copyOf(const std::shared_ptr<FAction>& action) {
    return std::dynamic_pointer_cast<FActionCopy>(action);
}

}  // namespace

// copy_start is claimed only; nothing posts it.
FActionCopyDrawer::FActionCopyDrawer(DrawerContext* painter)
    : StepTableDrawer(painter, {
                                   {T::copy_start},
                                   {T::copy_end, &FActionCopyDrawer::doingWithCopyEnd},
                                   {T::copy_undo, &FActionCopyDrawer::doingWithCopyUndo},
                                   {T::copy_redo, &FActionCopyDrawer::doingWithCopyRedo},
                               }) {}

void FActionCopyDrawer::doingWithCopyEnd(const KIVDrawerMessagePtr& message) {
    std::vector<std::shared_ptr<FAction>> actions;
    // A joined message brings its own list; any other message counts as a list of one, or of none
    // if it has no action.
    if (const auto* list = dynamic_cast<const KIVCopyMsg*>(message.get())) {
        actions = list->actions;
    } else if (const auto single = message->getAction()) {
        actions.push_back(single);
    }
    std::optional<DirtyRect> area;
    std::shared_ptr<FPage> page;
    std::vector<std::shared_ptr<FGraphic>> copies;
    // Plain pointers are enough for comparing, since `actions` keeps the objects alive throughout.
    std::vector<const FAction*> seen;
    bool first = true;
    for (const auto& entry : actions) {
        const auto action = copyOf(entry);
        // The first non-null entry names the page for the whole message, even if it is not a copy
        // action.
        if (first && entry) {
            page = entry->getPage();
            first = false;
        }
        // An action listed twice is updated and recorded once: A, A, B yields the copies of A and
        // B.
        if (!action || std::find(seen.begin(), seen.end(), action.get()) != seen.end()) continue;
        seen.push_back(action.get());
        area = uniteDirty(area, action->updateEnd());
        copies.insert(copies.end(), action->copies.begin(), action->copies.end());
    }
    // Done before the test for an empty area, so the widened result decides whether anything is
    // posted.
    area = widenByVisibleLabels(area, page);
    if (!area) {
        return;
    }
    // The copies were filed at the top of the page, after everything the content picture holds:
    // painted over it, they give what a re-record of their area from the whole page gives, at the
    // cost of the copies alone.
    if (recordNewIntoContent(page, copies)) {
        // The copies are already recorded, so this task carries no graphics.
        postRect(*area, {.drawerType = FDrawerType::end, .page = page});
        return;
    }
    // Nothing was recorded, so the task takes the page's drawing list to rebuild the area.
    postRect(*area, {.drawerType = FDrawerType::copy, .graphics = drawingListOf(page), .page = page});
}

void FActionCopyDrawer::doingWithCopyUndo(const KIVDrawerMessagePtr& message) {
    const auto action = copyOf(message->getAction());
    if (!action) {
        return;
    }
    postUndoRedo(action->updateUndo(), FDrawerType::undo, action->getPage());
}

void FActionCopyDrawer::doingWithCopyRedo(const KIVDrawerMessagePtr& message) {
    const auto action = copyOf(message->getAction());
    if (!action) {
        return;
    }
    postUndoRedo(action->updateRedo(), FDrawerType::redo, action->getPage());
}
