/*
 * Turns a drag into a parallelogram. A complete pair of points goes through ShapeDragGeometry, and
 * the four corners it returns are stored in a general quadrilateral graphic, the same type the
 * square and rhombus tools use.
 */
#include "action/f_action_draw_parallelogram.h"

#include "action/shape_drag_geometry.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "message/kiv_drawer_draw_parallelogram_data.h"
#include "message/kiv_drawer_draw_parallelogram_msg.h"
#include "message/kiv_drawer_message_type.h"

FActionDrawParallelogram::FActionDrawParallelogram(const std::shared_ptr<FPage>& page)
    : ShapeDrawingAction(page) {}

ShapeDrawingAction::MessageIds FActionDrawParallelogram::messageIds() const {
    using T = KIVDrawerMessageType;
    return {T::drawparallelogram_start,        T::drawparallelogram_doing, T::drawparallelogram_end,
            T::drawparallelogram_undo,         T::drawparallelogram_redo,  T::drawparallelogram_invalidate,
            T::drawparallelogram_namelabel_add};
}

void FActionDrawParallelogram::sendKIVDrawerMessage(int messageType) {
    postShapeMessage<KIVDrawerDrawParallelogramMsg, KIVDrawerDrawParallelogramData>(messageType);
}

void FActionDrawParallelogram::calculateRectWithPoint(QPointF start, QPointF end) {
    if (const auto quad = graphicAs<FGraphicQuadrilateral>()) {
        // The lean follows the drag's width: a drag 0.5 wide leans by 0.1. No drawer size is
        // passed, so this works in the units of the points.
        const auto v = ShapeDragGeometry::parallelogram(start, end);
        quad->setQuadrilateralPoint(v[0], v[1], v[2], v[3]);
    }
}

void FActionDrawParallelogram::applyPoints(const std::optional<QPointF>& start,
                                           const std::optional<QPointF>& end) {
    // Width and height both come from the pair, so one point alone changes nothing.
    if (start && end) calculateRectWithPoint(*start, *end);
}
