/*
 * Turns a drag into a hexagon. Once both drag points are present, ShapeDragGeometry derives six
 * vertices from them and the graphic receives all six in one call. The drawer size plays no part
 * in this step.
 */
#include "action/f_action_draw_hexagon.h"

#include "action/shape_drag_geometry.h"
#include "graphic/f_graphic_hexagon.h"
#include "message/kiv_drawer_draw_hexagon_data.h"
#include "message/kiv_drawer_draw_hexagon_msg.h"
#include "message/kiv_drawer_message_type.h"

FActionDrawHexagon::FActionDrawHexagon(const std::shared_ptr<FPage>& page) : ShapeDrawingAction(page) {}

ShapeDrawingAction::MessageIds FActionDrawHexagon::messageIds() const {
    using T = KIVDrawerMessageType;
    // The label id is named drawhexagon while the other six are named drawequilateralhexagon.
    // Position decides each id's role, so keep the order.
    return {T::drawequilateralhexagon_start, T::drawequilateralhexagon_doing,
            T::drawequilateralhexagon_end,   T::drawequilateralhexagon_undo,
            T::drawequilateralhexagon_redo,  T::drawequilateralhexagon_invalidate,
            T::drawhexagon_namelabel_add};
}

void FActionDrawHexagon::sendKIVDrawerMessage(int messageType) {
    postShapeMessage<KIVDrawerDrawHexagonMsg, KIVDrawerDrawHexagonData>(messageType);
}

void FActionDrawHexagon::calculateRectWithPoint(QPointF start, QPointF end) {
    if (const auto hexagon = graphicAs<FGraphicHexagon>()) {
        const auto v = ShapeDragGeometry::hexagon(start, end);
        // The vertices are passed on in the order the geometry returns them, which keeps
        // neighbouring corners next to each other.
        hexagon->setPathPoint(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
}

void FActionDrawHexagon::applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) {
    if (start && end) calculateRectWithPoint(*start, *end);
}
