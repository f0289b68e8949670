/*
 * Carries out the messages of the rectangle eraser. The constructor's table leads each message to
 * a step, which gets the erasure action, lets it update itself and posts the area it returned.
 * While the eraser moves, its cursor is the live graphic; from the end step on, the erased area
 * takes that place. The hit testing begins with the start step, and its result arrives in a
 * separate message, which may come after the end step.
 */
#include "painter/f_action_drawer/f_action_rect_erasure_drawer.h"

#include <memory>

#include "action/f_action_rect_erasure.h"
#include "graphic/f_graphic_path_rect.h"
#include "graphic/f_graphic_round_rect.h"
#include "message/kiv_drawer_message_type.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"

namespace {

using T = KIVDrawerMessageType;

// Gives null for a message with another kind of action; the steps test this before they touch the
// action. The message itself must not be null.
std::shared_ptr<FActionRectErasure> erasureOf(const KIVDrawerMessagePtr& message) {
    return std::dynamic_pointer_cast<FActionRectErasure>(message->getAction());
}

}  // namespace

// recterasure_doing_object_immediately is claimed only; nothing posts it.
FActionRectErasureDrawer::FActionRectErasureDrawer(DrawerContext* painter)
    : StepTableDrawer(
          painter, {
                       {T::recterasure_start, &FActionRectErasureDrawer::doingWithRectErasureStart},
                       {T::recterasure_doing, &FActionRectErasureDrawer::doingWithRectErasure},
                       {T::recterasure_end, &FActionRectErasureDrawer::doingWithRectErasureEnd},
                       {T::recterasure_undo, &FActionRectErasureDrawer::doingWithRectErasureUndo},
                       {T::recterasure_redo, &FActionRectErasureDrawer::doingWithRectErasureRedo},
                       {T::receerasure_drawnecreat, &FActionRectErasureDrawer::doingWithRectErasureReCreate},
                       {T::recterasure_doing_object_immediately},
                   }) {}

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
    // No area means that this move changed nothing to show, so no task is posted.
    if (const auto area = action->updateDoing()) {
        postRect(*area, {.drawerType = FDrawerType::doing,
                         .liveGraphic = action->eraserCursor,
                         .graphics = drawingListOf(page),
                         .page = page});
    }
}

void FActionRectErasureDrawer::doingWithRectErasureEnd(const KIVDrawerMessagePtr& message) {
    const auto action = erasureOf(message);
    if (!action) {
        return;
    }
    // The page is taken from the action and not from the page manager, so the end step repaints
    // the page that was erased.
    const auto page = action->getPage();
    // The update runs before erasedArea is read for the task, so the task carries the graphic as
    // the update left it.
    if (const auto area = action->updateEnd()) {
        postRect(*area, {.drawerType = FDrawerType::end,
                         .liveGraphic = action->erasedArea,
                         .graphics = drawingListOf(page),
                         .page = page});
    }
}

// Applies the result of the hit testing. An erasure that yields no area ends here without a
// repaint.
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
    // Without a painter or a page manager, selected stays null and the task gets the shared empty
    // list.
    if (const auto manager = whiteboardPainter ? whiteboardPainter->getPageManager() : nullptr) {
        selected = manager->getActivePage();
    }
    // Two pages can be involved: the graphics come from the page on screen, while the page field
    // names the one the erasure belongs to. They differ when the user has changed pages in the
    // meantime.
    postRect(*area, {.drawerType = FDrawerType::reCreate,
                     .liveGraphic = action->erasedArea,
                     .graphics = drawingListOf(selected),
                     .page = action->getPage()});
}

void FActionRectErasureDrawer::doingWithRectErasureUndo(const KIVDrawerMessagePtr& message) {
    const auto action = erasureOf(message);
    if (!action) {
        return;
    }
    // Kept as a statement of its own: the order in which call arguments are evaluated is not
    // fixed, and erasedArea must be read after updateUndo has run.
    const auto area = action->updateUndo();
    postUndoRedo(area, FDrawerType::undo, action->getPage(), action->erasedArea);
}

void FActionRectErasureDrawer::doingWithRectErasureRedo(const KIVDrawerMessagePtr& message) {
    const auto action = erasureOf(message);
    if (!action) {
        return;
    }
    // As in the undo step, the update has to finish before erasedArea is read. When it returns
    // none, postUndoRedo posts nothing.
    const auto area = action->updateRedo();
    postUndoRedo(area, FDrawerType::redo, action->getPage(), action->erasedArea);
}
