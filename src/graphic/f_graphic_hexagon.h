#pragma once

#include <QPointF>
#include <memory>

#include "graphic/f_graphic_type.h"
#include "graphic/polygon_graphic.h"

// A hexagon (graphic type 15).
class FGraphicHexagon : public PolygonGraphic {
public:
    FGraphicHexagon();

    [[nodiscard]] int getType() const override { return FGraphicType::typeHexagon; }

    // Writes points and transformedPoints; the path follows at the next draw.
    void setPathPoint(QPointF p0, QPointF p1, QPointF p2, QPointF p3, QPointF p4, QPointF p5);
    void lineTo();
    // The eraser's test, in drawer pixels.
    [[nodiscard]] bool isTouchRectIntersectWithLine(const QRectF& rect) const;
    [[nodiscard]] bool isTouchRectIntersectWithLine(const DirtyRect& r) const {
        return isTouchRectIntersectWithLine(r.toRectF());
    }

    [[nodiscard]] FGraphicPtr clone() const override;
};

using FGraphicHexagonPtr = std::shared_ptr<FGraphicHexagon>;
