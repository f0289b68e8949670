/*
 * Turns one press, drag and release into a shape on the page. A down makes the action and its
 * graphic together, moves pass normalized points to the action in the way the feed names, and an
 * up runs the size test, after which the action is either ended or invalidated. currentAction ties
 * these steps together: it is held from the down until the shape is finished, and moves without it
 * draw nothing. The ShapeSizes helpers measure outlines for size tests.
 */
#include "gesture/drag_shape_gesture.h"

#include <cmath>
#include <exception>
#include <numeric>

#include "action/f_action_app_generator.h"
#include "action/f_action_manager.h"
#include "gesture/f_gesture_utils.h"
#include "graphic/closed_shape_graphic.h"
#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_arrow_line.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/polygon_graphic.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "platform/wb_log.h"

DragShapeGesture::DragShapeGesture(int actionCode_, int graphicType_, Feed feed_, bool logsState)
    : gestureErasureByBackHand(std::make_shared<FGestureErasureByBackHand>()),
      gestureTransformAll(std::make_shared<FGestureTransformAll>()),
      actionCode(actionCode_),
      graphicType(graphicType_),
      feed(feed_),
      logsState_(logsState) {
    addChildGesture(gestureErasureByBackHand);
    addChildGesture(gestureTransformAll);
    disablePlaceholders();
}

void DragShapeGesture::disablePlaceholders() {
    // Set directly, since setEnable(false) on an enabled child would also call its stop(). While
    // disabled, both children are passed over by dispatchTouchEvent2Child().
    gestureErasureByBackHand->enable = false;
    gestureTransformAll->enable = false;
}

bool DragShapeGesture::onTouchEvent(const PointerEvent& event, QObject*) {
    if (logsState_) WbLog::log(QStringLiteral("---fn 当前事件,当前状态为%1").arg(state));
    if (event.isDown()) {
        startDrawAction(event);
        return true;
    }
    if (event.isUp()) {
        finishAction();
        return true;
    }
    if (!event.isMove()) return true;

    const QPointF p = FGestureUtils::normalize(event.position);
    switch (feed) {
        case Feed::endEveryMove:
            if (!currentAction) return false;
            currentAction->doing(FShapeDragPoints{{"end", p}});
            return true;
        case Feed::startEndEveryMove:
            if (!currentAction) return false;
            currentAction->doing(FShapeDragPoints{{"start", startPoint.value_or(p)}, {"end", p}});
            return true;
        case Feed::trackedAfterArming:
            if (event.pointer != trackedPointer) return true;
            [[fallthrough]];
        case Feed::endAfterArming:
            if (!currentAction) return true;
            // The first move after a down is swallowed: of moves m1, m2 and m3 the action receives
            // m2 and m3. finishAction() sets the state back for the next down.
            if (state == 0) {
                state = 1;
                return true;
            }
            currentAction->doing(FShapeDragPoints{{"end", p}});
            return true;
    }
    return true;
}

void DragShapeGesture::start() {
    // Ends a leftover shape without the size test that finishAction() applies. The member is
    // emptied before end() runs, so nothing called from there finds the action still held.
    if (auto held = std::exchange(currentAction, nullptr)) held->end();
    state = 0;
    disablePlaceholders();
}

void DragShapeGesture::stop() {
    FGesture::stop();
    finishAction();
    disablePlaceholders();
}

void DragShapeGesture::startDrawAction(const PointerEvent& down) {
    if (currentAction) finishAction();
    if (!page) return;
    auto action = std::dynamic_pointer_cast<ShapeDrawingAction>(
        FActionAppGenerator::generateActionWithUserInfo(page, actionCode, userInfo ? userInfo->authorRecord() : nullptr));
    FGraphicPtr graphic = FGraphicAppGenerator::generateGraphic(graphicType);
    if (!action || !graphic) {
        WbLog::log(QStringLiteral("---f shape gesture: no action or graphic for %1").arg(actionCode));
        // Without a graphic the action has nothing to draw, so it must not stay with the page's
        // manager.
        if (action && page->actionManager) page->actionManager->removeAction(action);
        return;
    }
    graphic->userInfo = userInfo ? userInfo->authorRecord() : nullptr;
    if (auto* shape = dynamic_cast<ClosedShapeGraphic*>(graphic.get())) {
        shape->setStrokeColor(color);
        shape->setStrokeSize(size);
    } else if (auto* line = dynamic_cast<FGraphicLine*>(graphic.get())) {
        line->setStrokeColor(color);
        line->setStrokeSize(size);
    } else if (auto* arrow = dynamic_cast<FGraphicArrowLine*>(graphic.get())) {
        arrow->setStrokeColor(color);
        arrow->setStrokeSize(size);
    }
    writeAttributes(attributes);
    try {
        // Refused attributes are logged and the shape is still drawn.
        graphic->modify(attributes);
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("---f shape attributes refused: %1").arg(QString::fromUtf8(e.what())));
    }
    const auto& g = GlobalDataManager::instance();
    graphic->setCanvasSize(g.boardWidth, g.boardHeight);
    if (page->graphicManager) page->graphicManager->addGraphic(graphic);
    action->graphic = graphic;
    const QPointF p = FGestureUtils::normalize(down.position);
    graphic->setNameLabelStartPointF(p.x(), p.y());
    currentAction = action;
    if (feed == Feed::trackedAfterArming) trackedPointer = down.pointer;
    if (feed == Feed::startEndEveryMove) startPoint = p;
    // Both points start at the down, so a click without a drag is a shape of no extent and is left
    // to the size test on the up.
    action->start(FShapeDragPoints{{"start", p}, {"end", p}});
}

bool DragShapeGesture::checkToInvalidateAction() {
    if (!currentAction) return true;
    // The doing step of the last moves may still wait in the drawer queue (or never run on a page
    // without painter): judge the shape the user actually drew.
    currentAction->applyPendingInput();
    // Starts as true so that a missing graphic, or a size test that throws, drops the shape.
    bool tooSmall = true;
    if (currentAction->graphic) {
        try {
            tooSmall = isTooSmall(*currentAction->graphic);
        } catch (const std::exception& e) {
            WbLog::log(QStringLiteral("---f shape size test failed: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    if (tooSmall) {
        std::exchange(currentAction, nullptr)->invalidate();
        return true;
    }
    return false;
}

void DragShapeGesture::finishAction() {
    // False means an action is still held and large enough to keep; true means none is left, so
    // there is nothing to call end() on.
    if (!checkToInvalidateAction()) std::exchange(currentAction, nullptr)->end();
    currentAction = nullptr;
    startPoint.reset();
    state = 0;
    trackedPointer = -1;
}

void DragShapeGesture::writeAttributes(ordered_json& map) const {
    map["type"] = FShapeTransparentTypes::codeOf(transparentType);
}

namespace ShapeSizes {
// Scales each axis before measuring, as a relative unit may differ in pixels across and down. For
// (0, 0), (0.5, 0) and (0.5, 0.5) at 100 by 100 the sides are 50, 50 and about 70.7. Two vertices
// give their one segment twice, fewer give nothing.
std::vector<double> sides(const std::vector<QPointF>& vertices, double sx, double sy) {
    std::vector<double> out;
    const size_t n = vertices.size();
    if (n < 2) return out;
    for (size_t i = 0; i < n; ++i) {
        const QPointF a = vertices[i];
        const QPointF b = vertices[(i + 1) % n];
        out.push_back(std::hypot((b.x() - a.x()) * sx, (b.y() - a.y()) * sy));
    }
    return out;
}

double perimeter(const std::vector<QPointF>& vertices, double sx, double sy) {
    const auto s = sides(vertices, sx, sy);
    return std::accumulate(s.begin(), s.end(), 0.0);
}

bool sidesOrPerimeterBelow(FGraphic& graphic, double minSide, double minPerimeter) {
    const auto* polygon = dynamic_cast<const PolygonGraphic*>(&graphic);
    if (!polygon) return true;
    double total = 0;
    // With limits of 10 and 60, sides of 20, 20 and 15 each pass but add up to 55, so the result
    // is true.
    for (double s : sides(polygon->points, drawerW(), drawerH())) {
        if (below(s, minSide)) return true;
        total += s;
    }
    return below(total, minPerimeter);
}

double drawerW() { return GlobalDataManager::instance().drawerWidth; }
double drawerH() { return GlobalDataManager::instance().drawerHeight; }
}  // namespace ShapeSizes
