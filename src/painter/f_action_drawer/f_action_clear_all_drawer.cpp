#include "painter/f_action_drawer/f_action_clear_all_drawer.h"

#include <memory>

#include "action/f_action_clear_all.h"
#include "graphic/f_graphic.h"
#include "message/kiv_drawer_message_type.h"

namespace {

std::shared_ptr<FActionClearAll> clearAllOf(const KIVDrawerMessagePtr& message) {
    return std::dynamic_pointer_cast<FActionClearAll>(message->getAction());
}

}  // namespace

FActionClearAllDrawer::FActionClearAllDrawer(FWhiteBoardPainter* painter) : FActionNormalDrawer(painter) {
    handledTypes.insert(handledTypes.end(),
                        {KIVDrawerMessageType::clear_all, KIVDrawerMessageType::clear_undo,
                         KIVDrawerMessageType::clear_redo});
}

void FActionClearAllDrawer::doingWithMessage(const KIVDrawerMessagePtr& message) {
    if (!message) {
        return;
    }
    switch (message->messageType) {
        case KIVDrawerMessageType::clear_all:
            doingWithClearAll(message);
            break;
        case KIVDrawerMessageType::clear_undo:
            doingWithClearAllUndo(message);
            break;
        case KIVDrawerMessageType::clear_redo:
            doingWithClearAllRedo(message);
            break;
        default:
            break;
    }
}

void FActionClearAllDrawer::doingWithClearAll(const KIVDrawerMessagePtr& message) {
    const auto action = clearAllOf(message);
    if (!action || !action->updateEnd()) {
        return;
    }
    requestFullRedraw();
    // Name labels expire on their own: an undone clear-all must not bring them back.
    action->graphics.removeIf([](const FGraphicPtr& g) { return g && g->kind == FGraphic::kindNameLabel; });
}

void FActionClearAllDrawer::doingWithClearAllUndo(const KIVDrawerMessagePtr& message) {
    const auto action = clearAllOf(message);
    if (action && action->updateUndo()) {
        requestFullRedraw();
    }
}

void FActionClearAllDrawer::doingWithClearAllRedo(const KIVDrawerMessagePtr& message) {
    const auto action = clearAllOf(message);
    if (action && action->updateEnd()) {
        requestFullRedraw();
    }
}
