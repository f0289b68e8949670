/*
 * Turns the messages of a selection's transform into repaints. Each step casts the message's
 * action to the transform kind, runs the matching update on it, works out the touched area and
 * posts it. Start opens a drag layer on whiteboardPainter and end closes it, with the doing steps
 * in between. After start, the graphics' bounds are read before the update and joined to its
 * result, so the place they leave is repainted with the place they reach.
 */
#include "painter/f_action_drawer/f_action_transform_graphic_drawer.h"

#include <memory>

#include "action/f_action_transform_graphic.h"
#include "graphic/f_graphic_selected.h"
#include "message/kiv_drawer_message_type.h"

namespace {

using T = KIVDrawerMessageType;

// Gives null for a message without an action or with one of another kind, and every step then
// returns without drawing. The message itself must not be null, which doingWithMessage has checked
// before it runs a step.
std::shared_ptr<FActionTransformGraphic> transformOf(const KIVDrawerMessagePtr& message) {
    return std::dynamic_pointer_cast<FActionTransformGraphic>(message->getAction());
}

}  // namespace

// transformgraphic_invalidate is claimed only: a transform is never invalidated on screen.
FActionTransformGraphicDrawer::FActionTransformGraphicDrawer(DrawerContext* painter)
    : StepTableDrawer(
          painter,
          {
              {T::transformgraphic_start, &FActionTransformGraphicDrawer::doingWithTransformGraphicStart},
              {T::transformgraphic_doing, &FActionTransformGraphicDrawer::doingWithTransformGraphic},
              {T::transformgraphic_end, &FActionTransformGraphicDrawer::doingWithTransformGraphicEnd},
              {T::transformgraphic_undo, &FActionTransformGraphicDrawer::doingWithTransformGraphicUndo},
              {T::transformgraphic_redo, &FActionTransformGraphicDrawer::doingWithTransformGraphicRedo},
              {T::transformgraphic_invalidate},
          }) {}

void FActionTransformGraphicDrawer::doingWithTransformGraphicStart(const KIVDrawerMessagePtr& message) {
    const auto action = transformOf(message);
    if (!action) {
        return;
    }
    const auto page = action->getPage();
    const auto area = widenByVisibleLabels(action->updateStart(), page);
    if (!area) {
        return;
    }
    // Reached only when there is an area to repaint, so a start that yields none opens no drag
    // layer.
    if (whiteboardPainter) whiteboardPainter->beginDragLayer(action->graphics);
    postRect(*area, {.drawerType = FDrawerType::transform, .graphics = drawingListOf(page), .page = page});
}

void FActionTransformGraphicDrawer::doingWithTransformGraphic(const KIVDrawerMessagePtr& message) {
    const auto action = transformOf(message);
    if (!action) {
        return;
    }
    const auto page = action->getPage();
    // Where the graphics were at the last step is repainted too, not only where they started.
    const auto before = boundsOf(action->graphics);
    std::optional<DirtyRect> area = action->updateDoing();
    // Start rectangle and earlier bounds only enlarge an area that updateDoing gave; by themselves
    // they never cause a repaint.
    if (area) {
        area = uniteDirty(uniteDirty(area, action->startDirtyRect), before);
    }
    // Only a remote transform has its area widened by the labels; a local one keeps the smaller
    // area, though the labels go along as overlay in both cases.
    if (message->isRemote) {
        area = widenByVisibleLabels(area, page);
    }
    if (!area) {
        return;
    }
    postRect(*area, {.drawerType = FDrawerType::transform,
                     .liveGraphic = action->selectedUI,
                     .isRemote = message->isRemote,
                     .overlayGraphics = nameLabelsOf(page),
                     .graphics = drawingListOf(page),
                     .page = page});
}

void FActionTransformGraphicDrawer::doingWithTransformGraphicEnd(const KIVDrawerMessagePtr& message) {
    const auto action = transformOf(message);
    if (!action) {
        return;
    }
    const auto page = action->getPage();
    // Closed before the area is tested, so the drag layer does not outlive the transform when
    // there is nothing to repaint.
    if (whiteboardPainter) whiteboardPainter->endDragLayer();
    // The end may let go of the frame; the repaint still shows it where it was left.
    const std::shared_ptr<FGraphic> frame = action->selectedUI;
    const auto before = boundsOf(action->graphics);
    // Here the start rectangle is joined without first testing the update's result, unlike in the
    // doing step.
    auto moved = uniteDirty(action->updateEnd(), action->startDirtyRect);
    if (moved) moved = uniteDirty(moved, before);
    const auto area = widenByVisibleLabels(moved, page);
    if (!area) {
        return;
    }
    postRect(*area, {.drawerType = FDrawerType::transform,
                     .liveGraphic = frame,
                     .graphics = drawingListOf(page),
                     .page = page});
}

void FActionTransformGraphicDrawer::doingWithTransformGraphicUndo(const KIVDrawerMessagePtr& message) {
    const auto action = transformOf(message);
    if (!action) {
        return;
    }
    // The graphics leave where they are now as well as arriving where they were.
    const auto before = boundsOf(action->graphics);
    postUndoRedo(uniteDirty(before, action->updateUndo()), FDrawerType::undo, action->getPage());
}

void FActionTransformGraphicDrawer::doingWithTransformGraphicRedo(const KIVDrawerMessagePtr& message) {
    const auto action = transformOf(message);
    if (!action) {
        return;
    }
    // Must be read before updateRedo runs; read afterwards, it would describe the graphics' new
    // state and the place they left could stay stale on screen.
    const auto before = boundsOf(action->graphics);
    postUndoRedo(uniteDirty(before, action->updateRedo()), FDrawerType::redo, action->getPage());
}
