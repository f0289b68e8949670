/*
 * Runs a rectangular eraser, one erasure at a time: a down creates and starts the action, moves
 * feed it, and an up ends it with the final position. Events are reported as handled even when no
 * erasure is running.
 */
#include "gesture/f_gesture_rect_erasure.h"

#include <QList>
#include <QPointF>

#include "action/f_action_app_generator.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_path_rect.h"
#include "graphic/f_graphic_round_rect.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"

bool FGestureRectErasure::onTouchEvent(const PointerEvent& event, QObject*) {
    if (event.isDown()) {
        // Pointer ids are not compared, so a second down ends the first erasure, and moves of
        // either pointer then drive the new one.
        endRunning();
        if (!page) return true;
        auto action = std::dynamic_pointer_cast<FActionRectErasure>(FActionAppGenerator::generateActionWithUserInfo(
            page, FActionType::action_recterasure, userInfo ? userInfo->authorRecord() : nullptr));
        if (!action) return true;
        if (action->eraserCursor) action->eraserCursor->userInfo = userInfo ? userInfo->authorRecord() : nullptr;
        if (action->erasedArea) action->erasedArea->userInfo = userInfo ? userInfo->authorRecord() : nullptr;
        action->setErasureSize(eraserIconWidth, eraserIconHeight);
        erasureAction = action;
        action->start(event.position);
    } else if (event.isMove()) {
        if (erasureAction) erasureAction->doing(event.position);
    } else if (event.isUp()) {
        // Cleared before end(), so a call back into this gesture finds no erasure to end again.
        if (auto action = std::exchange(erasureAction, nullptr)) {
            action->end(QList<QPointF>{event.position});
        }
    }
    return true;
}

void FGestureRectErasure::stop() {
    FGesture::stop();
    endRunning();
}

void FGestureRectErasure::endRunning() {
    if (auto action = std::exchange(erasureAction, nullptr)) action->end();
}
