#pragma once

#include <QPointF>
#include <memory>
#include <optional>

#include "action/f_action_type.h"
#include "action/shape_drawing_action.h"

// A triangle: isosceles with its apex at the start point and its base through the end point, or
// the three vertices given when a middle point comes with the drag.
class FActionDrawTriangle : public ShapeDrawingAction {
public:
    explicit FActionDrawTriangle(const std::shared_ptr<FPage>& page);

    [[nodiscard]] int getType() const override { return FActionType::action_drawequilateraltriangle; }
    [[nodiscard]] MessageIds messageIds() const override;
    void sendKIVDrawerMessage(int messageType) override;

    // An optional third vertex, given as "middle" with a move.
    std::optional<QPointF> middlePoint;

    void calculateTriangleWithPoint(QPointF end, QPointF start);
    // The vertices in the order given.
    void calculateTriangleWith3Point(QPointF a, QPointF b, QPointF c);

protected:
    void applyStartGeometry(const FShapeDragPoints& points) override;
    void readDoingExtras(const FShapeDragPoints& points) override;
    void applyDoingGeometry() override;
    void applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) override;
};
