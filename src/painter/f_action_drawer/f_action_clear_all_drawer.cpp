/*
 * Routes the clear, undo and redo messages to handlers that update the action first and request a
 * full redraw only if the update gave an area.
 */
#include "painter/f_action_drawer/f_action_clear_all_drawer.h"

#include <memory>

#include "action/f_action_clear_all.h"
#include "graphic/f_graphic.h"
#include "message/kiv_drawer_message_type.h"

namespace {

using T = KIVDrawerMessageType;

// Null when the message carries no action or one of another kind; the handlers then do nothing.
std::shared_ptr<FActionClearAll> clearAllOf(const KIVDrawerMessagePtr& message) {
    return std::dynamic_pointer_cast<FActionClearAll>(message->getAction());
}

}  // namespace

FActionClearAllDrawer::FActionClearAllDrawer(DrawerContext* painter)
    : StepTableDrawer(painter, {
                                   {T::clear_all, &FActionClearAllDrawer::doingWithClearAll},
                                   {T::clear_undo, &FActionClearAllDrawer::doingWithClearAllUndo},
                                   {T::clear_redo, &FActionClearAllDrawer::doingWithClearAllRedo},
                               }) {}

void FActionClearAllDrawer::doingWithClearAll(const KIVDrawerMessagePtr& message) {
    const auto action = clearAllOf(message);
    // The update runs while the name labels are still in the action's list, so they are cleared
    // with the rest; only afterwards are they dropped from what an undo can restore.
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
    // Redo repeats the update of the first clear, without filtering the labels again.
    if (action && action->updateEnd()) {
        requestFullRedraw();
    }
}
