/*
 * Turns a drag into a pentagon. The drag points and the drawer size go to ShapeDragGeometry, which
 * may return no vertices; in that case the graphic keeps its previous shape. Otherwise all five
 * vertices are replaced together.
 */
#include "action/f_action_draw_pentagon.h"

#include <cmath>

#include "action/shape_drag_geometry.h"
#include "graphic/f_graphic_pentagon.h"
#include "message/kiv_drawer_draw_pentagon_data.h"
#include "message/kiv_drawer_draw_pentagon_msg.h"
#include "message/kiv_drawer_message_type.h"

FActionDrawPentagon::FActionDrawPentagon(const std::shared_ptr<FPage>& page) : ShapeDrawingAction(page) {}

ShapeDrawingAction::MessageIds FActionDrawPentagon::messageIds() const {
    using T = KIVDrawerMessageType;
    return {T::drawpentagon_start,        T::drawpentagon_doing, T::drawpentagon_end,
            T::drawpentagon_undo,         T::drawpentagon_redo,  T::drawpentagon_invalidate,
            T::drawpentagon_namelabel_add};
}

void FActionDrawPentagon::sendKIVDrawerMessage(int messageType) {
    postShapeMessage<KIVDrawerDrawPentagonMsg, KIVDrawerDrawPentagonData>(messageType);
}

void FActionDrawPentagon::calculatePentagonWithPoint(QPointF start, QPointF end) {
    const auto pentagon = graphicAs<FGraphicPentagon>();
    if (!pentagon) return;
    // The size is read anew on each call, so a drawer resized during a drag affects the next
    // point.
    const QSizeF s = drawerSize();
    // Measured in pixels: nothing while the drawer has no area.
    if (const auto v = ShapeDragGeometry::pentagon(start, end, s.width(), s.height())) {
        pentagon->setPentagonPoints((*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4]);
    }
}

// Plain straight-line distance in the units of the points: (0, 0) to (3, 4) gives 5. Nothing is
// scaled by the drawer size, so relative points do not give a pixel length.
double FActionDrawPentagon::distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

void FActionDrawPentagon::applyPoints(const std::optional<QPointF>& start,
                                      const std::optional<QPointF>& end) {
    if (start && end) calculatePentagonWithPoint(*start, *end);
}
