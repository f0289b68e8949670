/*
 * Turns the messages of a property change into an update of the action and a repaint. The
 * constructor's table routes each message id to a step. Each step reads the bounds of the affected
 * graphics first, then lets the action apply, undo or redo the change, and posts an area that
 * takes in the old and the new look.
 */
#include "painter/f_action_drawer/f_action_modify_graphic_drawer.h"

#include <memory>

#include "action/f_action_modify_graphic.h"
#include "message/kiv_drawer_message_type.h"

namespace {

using T = KIVDrawerMessageType;

// Gives null when the message carries another kind of action, and the steps then return without
// effect. The message itself must not be null.
std::shared_ptr<FActionModifyGraphic> modifyOf(const KIVDrawerMessagePtr& message) {
    return std::dynamic_pointer_cast<FActionModifyGraphic>(message->getAction());
}

}  // namespace

// Start and end change nothing on screen; they are claimed so that no one else handles them.
FActionModifyGraphicDrawer::FActionModifyGraphicDrawer(DrawerContext* painter)
    : StepTableDrawer(painter,
                      {
                          {T::modifygraphic_start},
                          {T::modifygraphic_doing, &FActionModifyGraphicDrawer::doingWithModifyDoing},
                          {T::modifygraphic_end},
                          {T::modifygraphic_undo, &FActionModifyGraphicDrawer::doingWithModifyUndo},
                          {T::modifygraphic_redo, &FActionModifyGraphicDrawer::doingWithModifyRedo},
                      }) {}

void FActionModifyGraphicDrawer::doingWithModifyDoing(const KIVDrawerMessagePtr& message) {
    const auto action = modifyOf(message);
    if (!action) {
        return;
    }
    const auto page = action->getPage();
    // Must be read before updateDoing changes the graphics, or the old extent is lost and remains
    // of it stay on screen. If a stroke covers 0 to 10 and shrinks to 2 to 8, the union still
    // covers 0 to 10.
    const auto before = boundsOf(action->graphics);
    std::optional<DirtyRect> area = action->updateDoing();
    // The old bounds are added only when the update returned an area, so an update without one
    // posts nothing.
    if (area) area = uniteDirty(before, area);
    // Only a remote change is widened by the visible name labels.
    if (message->isRemote) {
        area = widenByVisibleLabels(area, page);
    }
    if (!area) {
        return;
    }
    postRect(*area, {.drawerType = FDrawerType::modify,
                     .isRemote = message->isRemote,
                     .overlayGraphics = nameLabelsOf(page),
                     .graphics = drawingListOf(page),
                     .page = page});
}

void FActionModifyGraphicDrawer::doingWithModifyUndo(const KIVDrawerMessagePtr& message) {
    const auto action = modifyOf(message);
    if (!action) {
        return;
    }
    // A property such as the stroke width changes the bound: the old one is repainted too.
    const auto before = boundsOf(action->graphics);
    postUndoRedo(uniteDirty(before, action->updateUndo()), FDrawerType::undo, action->getPage());
}

// Same order as the undo step: the bounds are taken while the graphics still have their undone
// look, then updateRedo changes them.
void FActionModifyGraphicDrawer::doingWithModifyRedo(const KIVDrawerMessagePtr& message) {
    const auto action = modifyOf(message);
    if (!action) {
        return;
    }
    const auto before = boundsOf(action->graphics);
    postUndoRedo(uniteDirty(before, action->updateRedo()), FDrawerType::redo, action->getPage());
}
