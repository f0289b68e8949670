#include "painter/f_action_drawer/f_action_delete_drawer.h"

#include <memory>

#include "action/f_action_delete.h"
#include "message/kiv_drawer_message_type.h"

namespace {

std::shared_ptr<FActionDelete> deleteOf(const KIVDrawerMessagePtr& message) {
    return std::dynamic_pointer_cast<FActionDelete>(message->getAction());
}

}  // namespace

FActionDeleteDrawer::FActionDeleteDrawer(FWhiteBoardPainter* painter) : FActionNormalDrawer(painter) {
    // delete_start is claimed so that it never reaches another handler; nothing posts it.
    handledTypes.insert(handledTypes.end(),
                        {KIVDrawerMessageType::delete_start, KIVDrawerMessageType::delete_end,
                         KIVDrawerMessageType::delete_undo, KIVDrawerMessageType::delete_redo});
}

void FActionDeleteDrawer::doingWithMessage(const KIVDrawerMessagePtr& message) {
    if (!message) {
        return;
    }
    switch (message->messageType) {
        case KIVDrawerMessageType::delete_end:
            doingWithDeleteEnd(message);
            break;
        case KIVDrawerMessageType::delete_undo:
            doingWithDeleteUndo(message);
            break;
        case KIVDrawerMessageType::delete_redo:
            doingWithDeleteRedo(message);
            break;
        default:
            break;
    }
}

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
    postRect(*area, step, nullptr, false, FRedrawModel::emptyList(), drawingListOf(page), page, true);
}
