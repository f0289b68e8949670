/*
 * Turns a drag into a circle. The two points and the current drawer size go to ShapeDragGeometry,
 * and the resulting radius and centre are set on the graphic together, so they stay consistent.
 */
#include "action/f_action_draw_circle.h"

#include "action/shape_drag_geometry.h"
#include "graphic/f_graphic_circle.h"
#include "message/kiv_drawer_draw_circle_data.h"
#include "message/kiv_drawer_draw_circle_msg.h"
#include "message/kiv_drawer_message_type.h"

FActionDrawCircle::FActionDrawCircle(const std::shared_ptr<FPage>& page) : ShapeDrawingAction(page) {}

ShapeDrawingAction::MessageIds FActionDrawCircle::messageIds() const {
    using T = KIVDrawerMessageType;
    return {T::drawcircle_start, T::drawcircle_doing,      T::drawcircle_end,          T::drawcircle_undo,
            T::drawcircle_redo,  T::drawcircle_invalidate, T::drawcircle_namelabel_add};
}

void FActionDrawCircle::sendKIVDrawerMessage(int messageType) {
    postShapeMessage<KIVDrawerDrawCircleMsg, KIVDrawerDrawCircleData>(messageType);
}

void FActionDrawCircle::_calcualteCircleWithPoint(QPointF a, QPointF b) {
    const auto circle = graphicAs<FGraphicCircle>();
    if (!circle) return;
    // The size is needed because the radius counts in shorter drawer sides: 100 pixels on a 1000
    // by 500 drawer is 0.2.
    const QSizeF s = drawerSize();
    // Nothing to measure against while the drawer has no area.
    const auto c = ShapeDragGeometry::circle(a, b, s.width(), s.height());
    if (c) circle->setCircle(c->radius, c->centerX, c->centerY);
}

void FActionDrawCircle::applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) {
    // A diameter needs both ends; a single point leaves the circle as it was.
    if (start && end) _calcualteCircleWithPoint(*start, *end);
}

std::optional<DirtyRect> FActionDrawCircle::updateInvalidate() { return updateUndo(); }
