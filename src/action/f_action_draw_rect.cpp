/*
 * Turns a drag into a square held in a quadrilateral graphic. The drawer size goes along with the
 * points, because equal sides on screen are unequal in relative units unless the drawer is itself
 * square.
 */
#include "action/f_action_draw_rect.h"

#include "action/shape_drag_geometry.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "message/kiv_drawer_draw_rect_data.h"
#include "message/kiv_drawer_draw_rect_msg.h"
#include "message/kiv_drawer_message_type.h"

FActionDrawRect::FActionDrawRect(const std::shared_ptr<FPage>& page) : ShapeDrawingAction(page) {}

ShapeDrawingAction::MessageIds FActionDrawRect::messageIds() const {
    using T = KIVDrawerMessageType;
    return {T::drawrect_start, T::drawrect_doing,      T::drawrect_end,          T::drawrect_undo,
            T::drawrect_redo,  T::drawrect_invalidate, T::drawrect_namelabel_add};
}

void FActionDrawRect::sendKIVDrawerMessage(int messageType) {
    postShapeMessage<KIVDrawerDrawRectMsg, KIVDrawerDrawRectData>(messageType);
}

void FActionDrawRect::calculateRectWithPoint(QPointF start, QPointF end) {
    const auto quad = graphicAs<FGraphicQuadrilateral>();
    if (!quad) return;
    // The longer pixel extent sets the side: a drag 30 pixels wide and 80 high gives a side of 80,
    // so a corner can lie beyond the end point.
    const QSizeF s = drawerSize();
    // Measured in pixels: nothing while the drawer has no area.
    if (const auto v = ShapeDragGeometry::square(start, end, s.width(), s.height())) {
        quad->setQuadrilateralPoint((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
    }
}

void FActionDrawRect::applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) {
    // With one point there is no extent to measure, and the square stays as it was.
    if (start && end) calculateRectWithPoint(*start, *end);
}
