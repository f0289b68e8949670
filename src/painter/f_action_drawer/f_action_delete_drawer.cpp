#include "painter/f_action_drawer/f_action_delete_drawer.h"

#include <memory>

#include "action/f_action_delete.h"
#include "message/kiv_drawer_message_type.h"

namespace {

using T = KIVDrawerMessageType;

std::shared_ptr<FActionDelete> deleteOf(const KIVDrawerMessagePtr& message) {
    return std::dynamic_pointer_cast<FActionDelete>(message->getAction());
}

}  // namespace

// delete_start is claimed so that it never reaches another handler; nothing posts it.
FActionDeleteDrawer::FActionDeleteDrawer(DrawerContext* painter)
    : StepTableDrawer(painter, {
                                   {T::delete_start},
                                   {T::delete_end, &FActionDeleteDrawer::doingWithDeleteEnd},
                                   {T::delete_undo, &FActionDeleteDrawer::doingWithDeleteUndo},
                                   {T::delete_redo, &FActionDeleteDrawer::doingWithDeleteRedo},
                               }) {}

void FActionDeleteDrawer::doingWithDeleteEnd(const KIVDrawerMessagePtr& message) {
    if (const auto action = deleteOf(message)) {
        post(action->updateEnd(), FDrawerType::end, action->getPage());
    }
}

void FActionDeleteDrawer::doingWithDeleteUndo(const KIVDrawerMessagePtr& message) {
    if (const auto action = deleteOf(message)) {
        post(action->updateUndo(), FDrawerType::undo, action->getPage());
    }
}

void FActionDeleteDrawer::doingWithDeleteRedo(const KIVDrawerMessagePtr& message) {
    if (const auto action = deleteOf(message)) {
        post(action->updateRedo(), FDrawerType::redo, action->getPage());
    }
}

void FActionDeleteDrawer::post(const std::optional<DirtyRect>& area, FDrawerType step,
                               const std::shared_ptr<FPage>& page) {
    if (!area) {
        return;
    }
    // The drawing list, not the list of additions: the repaint keeps the z order and the other
    // name labels (an expired label's removal is a delete too, every few seconds).
    postRect(*area, {.drawerType = step, .graphics = drawingListOf(page), .page = page, .isDelete = true});
}
