/*
 * Turns pointer moves into small matrices for the open transform action while a selection exists.
 * A down asks the selection what was hit and keeps the answer in transformState: -1 is a miss, 0
 * moves, 5 to 12 are the handles and 16 is the knob. A move computes the step from lastPositions
 * to the event, hands it to the action and records the positions again, so a matrix holds one step
 * and not the whole drag. The pointer positions come from the parent gesture, which must have
 * stored an event's position before passing it on.
 */
#include "gesture/f_selected_touch_process.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "action/f_action_app_generator.h"
#include "action/f_action_type.h"
#include "gesture/f_gesture_select.h"
#include "graphic/f_graphic_selected.h"
#include "model/f_userinfo.h"
#include "platform/wb_log.h"

// The parent is held by reference and must outlive this object.
FSelectedTouchProcess::FSelectedTouchProcess(FGestureSelect& parent_) : parent(parent_) {}

bool FSelectedTouchProcess::onTouchDown(const PointerEvent& event) {
    const auto selection = parent.selectAction;
    if (!selection) return false;
    // Another pointer pressed during a transform only has its position recorded; the open
    // transform ends with the next up.
    if (transformAction) return true;
    transformState = selection->checkTransformState(event.position);
    if (transformState == -1) {
        parent.unSelectedAll();
        return false;
    }
    if (!parent.page) return false;
    auto action = std::dynamic_pointer_cast<FActionTransformGraphic>(FActionAppGenerator::generateActionWithUserInfo(
        parent.page, FActionType::action_transformgraphic, parent.userInfo ? parent.userInfo->authorRecord() : nullptr));
    // The cast gives null when the generator returns nothing or another type; transformAction then
    // stays empty and later moves do nothing.
    if (!action) return false;
    lastPositions.clear();
    transformAction = action;
    action->transType = TransformType::none;
    action->graphics = selection->selectedList;
    action->setSelectedUI(selection->selectedUI);
    action->start();
    // The first move needs a start point, so the positions are recorded at the press.
    initPoints();
    rotatePointer = event.pointer;
    return true;
}

bool FSelectedTouchProcess::onTouchMove(const PointerEvent& event) {
    if (!transformAction) return false;
    parent.onAction();
    const QPointF p = event.position;
    if (transformState == 16) {
        // The knob follows its own pointer only; other pointers' moves do not turn the selection.
        if (event.pointer != rotatePointer) return true;
        if (const auto it = lastPositions.find(rotatePointer); it != lastPositions.end()) {
            const QPointF c = transformAction->getCenter();
            const double angle = FGestureSelect::getRotateAngle(it->second, p, c);
            if (std::isfinite(angle)) {
                // glm appends each factor on the right, so a point meets them in reverse: centre
                // to the origin, turn, then back.
                matrix = glm::translate(glm::dmat4(1.0), glm::dvec3(c.x(), c.y(), 0));
                matrix = glm::rotate(matrix, angle, glm::dvec3(0, 0, 1));
                matrix = glm::translate(matrix, glm::dvec3(-c.x(), -c.y(), 0));
                transformAction->transType = TransformType::rotate;
                transformAction->doing(matrix);
            }
        }
        // Runs even when the angle was not finite, so the next turn starts from here and not from
        // the older point.
        initPoints();
        parent.startAction();
        return true;
    }
    // Moving and scaling need exactly one pointer down; the knob branch above does not.
    if (parent.getPointerCount() != 1) return true;
    const auto it = lastPositions.find(event.pointer);
    if (it == lastPositions.end()) return true;
    const QPointF q = it->second;
    if (transformState == 0) {
        matrix = glm::translate(glm::dmat4(1.0), glm::dvec3(p.x() - q.x(), p.y() - q.y(), 0));
        transformAction->transType = TransformType::translate;
        transformAction->doing(matrix);
        parent.notify([&](FGestureSelectListener& l) { l.onHide(parent.selectAction); });
        initPoints();
    } else if (transformState >= 5 && transformState <= 12) {
        scaleStep(q, p);
        // The positions are renewed even when scaleStep refuses, so a skipped step's distance is
        // dropped and not added to the next.
        initPoints();
    }
    return true;
}

bool FSelectedTouchProcess::scaleStep(QPointF q, QPointF p) {
    const auto frame = parent.frame();
    if (!frame) return false;
    const double w = frame->getWidth();
    const double h = frame->getHeight();
    // A collapsed frame gives no usable factor.
    if (!(w >= 1.0) || !(h >= 1.0)) return false;
    const auto pt = [&](int i) { return frame->getCornerPoint(i).value_or(QPointF()); };
    double fx = (p.x() - q.x()) / w;
    double fy = (p.y() - q.y()) / h;
    double px = 0, py = 0;
    // The signs make an outward drag positive, and the pivot lies opposite the handle. In state 8,
    // with corner 0 at x 100 and a width of 200, a drag of 20 to the right gives fx = 0.1, so x
    // 300 lands at 100 + 200 * 1.1 = 320. In states 7, 8, 11 and 12 the other axis keeps factor 1,
    // so its pivot coordinate has no effect.
    switch (transformState) {
        case 5: px = pt(4).x(); py = pt(4).y(); fx = -fx; fy = -fy; break;
        case 6: px = pt(6).x(); py = pt(6).y(); fy = -fy; break;
        case 9: px = pt(2).x(); py = pt(2).y(); fx = -fx; break;
        case 10: px = pt(0).x(); py = pt(0).y(); break;
        case 7:
            px = (pt(0).x() + pt(4).x()) / 2; py = pt(5).y();
            fx = 0; fy = (q.y() - p.y()) / h;
            break;
        case 8:
            px = pt(0).x(); py = (pt(0).y() + pt(2).y()) / 2;
            fy = 0;
            break;
        case 11:
            px = (pt(0).x() + pt(4).x()) / 2; py = pt(0).y();
            fx = 0;
            break;
        case 12:
            px = pt(3).x(); py = (pt(0).y() + pt(2).y()) / 2;
            fx = (q.x() - p.x()) / w; fy = 0;
            break;
        default: return false;
    }
    if (transformState == 7 || transformState == 8 || transformState == 11 || transformState == 12) {
        parent.isMidpointScaling = true;
    }
    double sx = 1 + fx;
    double sy = 1 + fy;
    if (w < kMinAxis && sx < 1) sx = 1;
    if (h < kMinAxis && sy < 1) sy = 1;
    // Shrinking stops where an axis would fall under the minimum.
    const double floorX = std::min(1.0, kMinAxis / w);
    const double floorY = std::min(1.0, kMinAxis / h);
    // Uniform scaling takes the mean of both factors: 1.1 and 1.3 give 1.2. When shrinking, the
    // larger floor wins: a 200 by 40 frame has floors 0.05 and 0.25, so a mean of 0.1 becomes 0.25
    // and the height stops at 10.
    if (!parent.isMidpointScaling) {
        double s = (sx + sy) / 2;
        if (s < 1) s = std::max({s, floorX, floorY});
        sx = sy = s;
    } else {
        if (sx < 1) sx = std::max(sx, floorX);
        if (sy < 1) sy = std::max(sy, floorY);
    }
    // Comparisons with NaN are false, so a NaN factor passes the limits above unchanged and has to
    // be caught here.
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(px) || !std::isfinite(py) || sx <= 0 || sy <= 0) {
        return false;
    }
    // _postScale multiplies onto the matrix it is given, so the previous step has to be cleared
    // first.
    matrix = glm::dmat4(1.0);
    _postScale(matrix, "scale", sx, sy, px, py);
    transformAction->transType = TransformType::scale;
    transformAction->doing(matrix);
    return true;
}

void FSelectedTouchProcess::_postScale(glm::dmat4& m, const char* label, double sx, double sy, double px,
                                       double py) {
    m = glm::translate(m, glm::dvec3(px, py, 0));
    m = glm::scale(m, glm::dvec3(sx, sy, sx));
    m = glm::translate(m, glm::dvec3(-px, -py, 0));
    WbLog::log(QStringLiteral("---f %1 sx: %2, sy: %3, px: %4, py: %5")
                   .arg(QString::fromLatin1(label))
                   .arg(sx, 0, 'f', 2)
                   .arg(sy, 0, 'f', 2)
                   .arg(px, 0, 'f', 2)
                   .arg(py, 0, 'f', 2));
}

bool FSelectedTouchProcess::onTouchUp() {
    parent.endAction();
    // The member is emptied before end() runs, so code called from there finds no open transform.
    if (auto action = std::exchange(transformAction, nullptr)) action->end();
    matrix = glm::dmat4(1.0);
    return true;
}

// Gives up the selection as well as an open transform, each detached from its member before its
// end() is called.
void FSelectedTouchProcess::stop() {
    if (auto selection = std::exchange(parent.selectAction, nullptr)) {
        selection->end();
        selection->unSelect();
    }
    if (auto action = std::exchange(transformAction, nullptr)) {
        transformState = -1;
        action->end();
    }
    matrix = glm::dmat4(1.0);
}

void FSelectedTouchProcess::initPoints() {
    // Inserting into a map keeps existing entries, so without this clear the old positions would
    // stay.
    lastPositions.clear();
    lastPositions.insert(parent.pointerPositions.begin(), parent.pointerPositions.end());
}
