/*
 * Builds a triangle from drag points and reports its changes to the drawer. Two points give an
 * isosceles triangle, three give the vertices themselves. middlePoint carries the third vertex
 * from readDoingExtras to applyDoingGeometry, so the extras have to be read before the geometry of
 * the same move is applied.
 */
#include "action/f_action_draw_triangle.h"

#include "action/shape_drag_geometry.h"
#include "graphic/f_graphic_triangle.h"
#include "message/kiv_drawer_draw_triangle_data.h"
#include "message/kiv_drawer_draw_triangle_msg.h"
#include "message/kiv_drawer_message_type.h"

FActionDrawTriangle::FActionDrawTriangle(const std::shared_ptr<FPage>& page) : ShapeDrawingAction(page) {}

ShapeDrawingAction::MessageIds FActionDrawTriangle::messageIds() const {
    using T = KIVDrawerMessageType;
    // The ids are matched by position, so their order has to follow the fields of MessageIds.
    return {T::drawtriangle_start,        T::drawtriangle_doing, T::drawtriangle_end,
            T::drawtriangle_undo,         T::drawtriangle_redo,  T::drawtriangle_invalidate,
            T::drawtriangle_namelabel_add};
}

void FActionDrawTriangle::sendKIVDrawerMessage(int messageType) {
    postShapeMessage<KIVDrawerDrawTriangleMsg, KIVDrawerDrawTriangleData>(messageType);
}

// Takes the end first, while isoscelesTriangle takes the start first; swapping the two would put
// the apex at the wrong point.
void FActionDrawTriangle::calculateTriangleWithPoint(QPointF end, QPointF start) {
    if (const auto triangle = graphicAs<FGraphicTriangle>()) {
        const auto v = ShapeDragGeometry::isoscelesTriangle(start, end);
        triangle->setTrianglePoint(v[0], v[1], v[2]);
    }
}

void FActionDrawTriangle::calculateTriangleWith3Point(QPointF a, QPointF b, QPointF c) {
    if (const auto triangle = graphicAs<FGraphicTriangle>()) triangle->setTrianglePoint(a, b, c);
}

void FActionDrawTriangle::applyStartGeometry(const FShapeDragPoints& points) {
    const auto start = dragPoint(points, "start");
    const auto end = dragPoint(points, "end");
    if (!start || !end) return;
    if (const auto middle = dragPoint(points, "middle")) {
        calculateTriangleWith3Point(*end, *start, *middle);
    } else {
        calculateTriangleWithPoint(*end, *start);
    }
}

void FActionDrawTriangle::readDoingExtras(const FShapeDragPoints& points) {
    // A move without a middle point goes back to the two-point construction.
    middlePoint = dragPoint(points, "middle");
}

void FActionDrawTriangle::applyDoingGeometry() {
    const auto s = startPoint;
    const auto e = endPoint;
    const auto m = middlePoint;
    if (!s || !e) return;
    if (m) {
        calculateTriangleWith3Point(*s, *e, *m);
    } else {
        calculateTriangleWithPoint(*e, *s);
    }
}

// Uses the two-point form whatever middlePoint holds, and leaves the graphic as it is when either
// point is absent.
void FActionDrawTriangle::applyPoints(const std::optional<QPointF>& start,
                                      const std::optional<QPointF>& end) {
    if (start && end) calculateTriangleWithPoint(*end, *start);
}
