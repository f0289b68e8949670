#include "painter/f_action_drawer/f_action_transform_graphic_drawer.h"

#include <memory>

#include "action/f_action_transform_graphic.h"
#include "graphic/f_graphic_selected.h"
#include "message/kiv_drawer_message_type.h"
#include "ui/f_whiteboard_painter.h"

namespace {

std::shared_ptr<FActionTransformGraphic> transformOf(const KIVDrawerMessagePtr& message) {
    return std::dynamic_pointer_cast<FActionTransformGraphic>(message->getAction());
}

}  // namespace

FActionTransformGraphicDrawer::FActionTransformGraphicDrawer(FWhiteBoardPainter* painter)
    : FActionNormalDrawer(painter) {
    // transformgraphic_invalidate is claimed only: a transform is never invalidated on screen.
    handledTypes.insert(
        handledTypes.end(),
        {KIVDrawerMessageType::transformgraphic_start, KIVDrawerMessageType::transformgraphic_doing,
         KIVDrawerMessageType::transformgraphic_end, KIVDrawerMessageType::transformgraphic_undo,
         KIVDrawerMessageType::transformgraphic_redo, KIVDrawerMessageType::transformgraphic_invalidate});
}

void FActionTransformGraphicDrawer::doingWithMessage(const KIVDrawerMessagePtr& message) {
    if (!message) {
        return;
    }
    switch (message->messageType) {
        case KIVDrawerMessageType::transformgraphic_start:
            doingWithTransformGraphicStart(message);
            break;
        case KIVDrawerMessageType::transformgraphic_doing:
            doingWithTransformGraphic(message);
            break;
        case KIVDrawerMessageType::transformgraphic_end:
            doingWithTransformGraphicEnd(message);
            break;
        case KIVDrawerMessageType::transformgraphic_undo:
            doingWithTransformGraphicUndo(message);
            break;
        case KIVDrawerMessageType::transformgraphic_redo:
            doingWithTransformGraphicRedo(message);
            break;
        default:
            break;
    }
}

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
    if (whiteboardPainter) whiteboardPainter->beginDragLayer(action->graphics);
    postRect(*area, FDrawerType::transform, nullptr, false, FRedrawModel::emptyList(), drawingListOf(page),
             page);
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
    if (area) {
        area = uniteDirty(uniteDirty(area, action->startDirtyRect), before);
    }
    if (message->isRemote) {
        area = widenByVisibleLabels(area, page);
    }
    if (!area) {
        return;
    }
    postRect(*area, FDrawerType::transform, action->selectedUI, message->isRemote, nameLabelsOf(page),
             drawingListOf(page), page);
}

void FActionTransformGraphicDrawer::doingWithTransformGraphicEnd(const KIVDrawerMessagePtr& message) {
    const auto action = transformOf(message);
    if (!action) {
        return;
    }
    const auto page = action->getPage();
    if (whiteboardPainter) whiteboardPainter->endDragLayer();
    // The end may let go of the frame; the repaint still shows it where it was left.
    const std::shared_ptr<FGraphic> frame = action->selectedUI;
    const auto before = boundsOf(action->graphics);
    auto moved = uniteDirty(action->updateEnd(), action->startDirtyRect);
    if (moved) moved = uniteDirty(moved, before);
    const auto area = widenByVisibleLabels(moved, page);
    if (!area) {
        return;
    }
    postRect(*area, FDrawerType::transform, frame, false, FRedrawModel::emptyList(), drawingListOf(page),
             page);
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
    const auto before = boundsOf(action->graphics);
    postUndoRedo(uniteDirty(before, action->updateRedo()), FDrawerType::redo, action->getPage());
}
