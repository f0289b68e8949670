#include "painter/f_action_drawer/f_action_rect_erasure_drawer.h"

#include <memory>

#include "action/f_action_rect_erasure.h"
#include "graphic/f_graphic_path_rect.h"
#include "graphic/f_graphic_round_rect.h"
#include "message/kiv_drawer_message_type.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "ui/f_whiteboard_painter.h"

namespace {

std::shared_ptr<FActionRectErasure> erasureOf(const KIVDrawerMessagePtr& message) {
    return std::dynamic_pointer_cast<FActionRectErasure>(message->getAction());
}

}  // namespace

FActionRectErasureDrawer::FActionRectErasureDrawer(FWhiteBoardPainter* painter)
    : FActionNormalDrawer(painter) {
    using T = KIVDrawerMessageType;
    // recterasure_doing_object_immediately is claimed only; nothing posts it.
    handledTypes.insert(
        handledTypes.end(),
        {T::recterasure_start, T::recterasure_doing, T::recterasure_end, T::recterasure_undo,
         T::recterasure_redo, T::receerasure_drawnecreat, T::recterasure_doing_object_immediately});
}

void FActionRectErasureDrawer::doingWithMessage(const KIVDrawerMessagePtr& message) {
    if (!message) {
        return;
    }
    switch (message->messageType) {
        case KIVDrawerMessageType::recterasure_start:
            doingWithRectErasureStart(message);
            break;
        case KIVDrawerMessageType::recterasure_doing:
            doingWithRectErasure(message);
            break;
        case KIVDrawerMessageType::recterasure_end:
            doingWithRectErasureEnd(message);
            break;
        case KIVDrawerMessageType::receerasure_drawnecreat:
            doingWithRectErasureReCreate(message);
            break;
        case KIVDrawerMessageType::recterasure_undo:
            doingWithRectErasureUndo(message);
            break;
        case KIVDrawerMessageType::recterasure_redo:
            doingWithRectErasureRedo(message);
            break;
        default:
            break;
    }
}

void FActionRectErasureDrawer::doingWithRectErasureStart(const KIVDrawerMessagePtr& message) {
    // Starts the hit testing; there is nothing to repaint yet.
    if (const auto action = erasureOf(message)) {
        (void)action->updateStart();
    }
}

// The eraser's repaints hand the drawing list rather than the list of additions: the page is shown in
// its z order and with its name labels while the eraser moves.
void FActionRectErasureDrawer::doingWithRectErasure(const KIVDrawerMessagePtr& message) {
    const auto action = erasureOf(message);
    if (!action) {
        return;
    }
    const auto page = action->getPage();
    if (const auto area = action->updateDoing()) {
        postRect(*area, FDrawerType::doing, action->eraserCursor, false, FRedrawModel::emptyList(),
                 drawingListOf(page), page);
    }
}

void FActionRectErasureDrawer::doingWithRectErasureEnd(const KIVDrawerMessagePtr& message) {
    const auto action = erasureOf(message);
    if (!action) {
        return;
    }
    const auto page = action->getPage();
    if (const auto area = action->updateEnd()) {
        postRect(*area, FDrawerType::end, action->erasedArea, false, FRedrawModel::emptyList(),
                 drawingListOf(page), page);
    }
}

void FActionRectErasureDrawer::doingWithRectErasureReCreate(const KIVDrawerMessagePtr& message) {
    const auto action = erasureOf(message);
    if (!action) {
        return;
    }
    const auto area = action->updateRectErasure();
    if (!area) {
        return;
    }
    // The hit testing ends after the pointer did: by then the page on screen is the one to rebuild.
    std::shared_ptr<FPage> selected;
    if (const auto manager = whiteboardPainter ? whiteboardPainter->getPageManager() : nullptr) {
        selected = manager->getActivePage();
    }
    postRect(*area, FDrawerType::reCreate, action->erasedArea, false, FRedrawModel::emptyList(),
             drawingListOf(selected), action->getPage());
}

void FActionRectErasureDrawer::doingWithRectErasureUndo(const KIVDrawerMessagePtr& message) {
    const auto action = erasureOf(message);
    if (!action) {
        return;
    }
    const auto area = action->updateUndo();
    postUndoRedo(area, FDrawerType::undo, action->getPage(), action->erasedArea);
}

void FActionRectErasureDrawer::doingWithRectErasureRedo(const KIVDrawerMessagePtr& message) {
    const auto action = erasureOf(message);
    if (!action) {
        return;
    }
    const auto area = action->updateRedo();
    postUndoRedo(area, FDrawerType::redo, action->getPage(), action->erasedArea);
}
