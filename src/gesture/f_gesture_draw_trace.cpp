/*
 * Draws freehand strokes, several at once when several pointers are down. A down builds an action
 * and a trace graphic, puts the graphic on the page and files the action under the pointer id;
 * moves and ups look their stroke up by that id and pass it pen points. Events of a pointer
 * without a stroke change nothing, yet they are still reported as handled.
 */
#include "gesture/f_gesture_draw_trace.h"

#include "action/f_action_app_generator.h"
#include "action/f_action_type.h"
#include "gesture/f_gesture_utils.h"
#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_type.h"
#include "graphic/pen/pen_type.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "platform/wb_log.h"

FGestureDrawTrace::FGestureDrawTrace() = default;

bool FGestureDrawTrace::onTouchEvent(const PointerEvent& event, QObject*) {
    if (event.isDown()) {
        handlePointerDown(event, event.pointer);
    } else if (event.isMove()) {
        handlePointerMove(event);
    } else if (event.isUp()) {
        handlePointerUp(event, event.pointer);
    }
    return true;
}

void FGestureDrawTrace::start() { endAll(); }

void FGestureDrawTrace::stop() {
    FGesture::stop();
    endAll();
}

void FGestureDrawTrace::endAll() {
    // Taken out first: ending a stroke posts messages, and nothing may find it here again.
    auto running = std::exchange(actionsByPointer, {});
    for (auto& [pointer, action] : running) {
        action->end();
    }
}

void FGestureDrawTrace::handlePointerDown(const PointerEvent& event, int pointerId) {
    if (!page) {
        WbLog::log("---f handlePointerDown  page为空");
        return;
    }
    // An up that never arrived (swallowed by another tool or a leave) must not leave the old
    // stroke running and unsent.
    if (auto it = actionsByPointer.find(pointerId); it != actionsByPointer.end()) {
        FActionDrawTracePtr old = it->second;
        actionsByPointer.erase(it);
        old->end();
    }
    auto action = std::dynamic_pointer_cast<FActionDrawTrace>(FActionAppGenerator::generateActionWithUserInfo(
        page, FActionType::action_normal_trace, userInfo ? userInfo->authorRecord() : nullptr));
    auto trace = std::dynamic_pointer_cast<FGraphicTrace>(
        FGraphicAppGenerator::generateGraphic(FGraphicType::typeTrace));
    // Both results are checked before the page is touched, so a failed build leaves neither a
    // graphic nor a map entry behind.
    if (!action || !trace) return;
    trace->userInfo = userInfo ? userInfo->authorRecord() : nullptr;
    configurePenAttributes(*trace, event);
    const auto& g = GlobalDataManager::instance();
    trace->setCanvasSize(g.boardWidth, g.boardHeight);
    trace->kind = FGraphic::kindInProgress;
    // The index is one less than what addGraphic() returns: a result of 5 gives 4. Without a
    // graphic manager it is -1.
    trace->index = page->graphicManager ? page->graphicManager->addGraphic(trace) - 1 : -1;
    action->graphic = trace;
    const QPointF p = FGestureUtils::normalize(event.position);
    trace->setNameLabelStartPointF(p.x(), p.y());
    actionsByPointer[pointerId] = action;
    // Started last, when the graphic already has its pen, canvas size, index and label position.
    action->start(FGestureUtils::penPointOf(event));
}

void FGestureDrawTrace::handlePointerMove(const PointerEvent& event) {
    const auto it = actionsByPointer.find(event.pointer);
    if (it == actionsByPointer.end()) return;
    it->second->doing(FGestureUtils::penPointOf(event));
}

void FGestureDrawTrace::handlePointerUp(const PointerEvent& event, int pointerId) {
    const auto it = actionsByPointer.find(pointerId);
    if (it == actionsByPointer.end()) return;
    // The local pointer keeps the action alive, since erasing the entry drops the map's hold on it
    // before end() runs.
    FActionDrawTracePtr action = it->second;
    actionsByPointer.erase(it);
    if (event.kind == PointerEvent::Kind::cancel) {
        action->end();
    } else {
        action->end(FGestureUtils::penPointOf(event));
    }
}

void FGestureDrawTrace::configurePenAttributes(FGraphicTrace& trace, const PointerEvent& down) {
    (void)checkIsBigPen(down);
    // A stylus reporting 0.4 gets the pressure pen; one reporting exactly 1.0, like other devices,
    // gets the pen chosen in penType.
    const bool pressurePen = down.device == PointerEvent::Device::stylus && down.pressure < 1.0;
    trace.setPen(pressurePen ? PenType::PRESSURES : PenTypes::fromInt(penType));
    attributes["alpha"] = alpha;
    trace.setPenColor(color);
    trace.setPenSize(size);
    trace.modify(attributes);
}
