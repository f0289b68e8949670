/*
 * Turns a drag into a rhombus. With both points present, ShapeDragGeometry returns four vertices,
 * which are stored in a quadrilateral graphic. The shape is worked out in the units of the points,
 * without the drawer size.
 */
#include "action/f_action_draw_rhombus.h"

#include "action/shape_drag_geometry.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "message/kiv_drawer_draw_rhombus_data.h"
#include "message/kiv_drawer_draw_rhombus_msg.h"
#include "message/kiv_drawer_message_type.h"

FActionDrawRhombus::FActionDrawRhombus(const std::shared_ptr<FPage>& page) : ShapeDrawingAction(page) {}

ShapeDrawingAction::MessageIds FActionDrawRhombus::messageIds() const {
    using T = KIVDrawerMessageType;
    return {T::drawrhombus_start, T::drawrhombus_doing,      T::drawrhombus_end,          T::drawrhombus_undo,
            T::drawrhombus_redo,  T::drawrhombus_invalidate, T::drawrhombus_namelabel_add};
}

void FActionDrawRhombus::sendKIVDrawerMessage(int messageType) {
    postShapeMessage<KIVDrawerDrawRhombusMsg, KIVDrawerDrawRhombusData>(messageType);
}

void FActionDrawRhombus::calculateRectWithPoint(QPointF start, QPointF end) {
    if (const auto quad = graphicAs<FGraphicQuadrilateral>()) {
        const auto v = ShapeDragGeometry::rhombus(start, end);
        // The vertices keep the order they were returned in, since a changed order could make the
        // outline cross itself.
        quad->setQuadrilateralPoint(v[0], v[1], v[2], v[3]);
    }
}

void FActionDrawRhombus::applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) {
    // The top comes from the start and the bottom from the end, so both must be present.
    if (start && end) calculateRectWithPoint(*start, *end);
}
