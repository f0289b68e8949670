#pragma once

#include <QPointF>
#include <memory>

#include "graphic/f_graphic_type.h"
#include "graphic/polygon_graphic.h"

// A triangle (graphic type 14).
class FGraphicTriangle : public PolygonGraphic {
public:
    FGraphicTriangle();

    [[nodiscard]] int getType() const override { return FGraphicType::typeTriangle; }

    // Writes points and transformedPoints, then rebuilds the path at once.
    void setTrianglePoint(QPointF p0, QPointF p1, QPointF p2);
    void updateDrawingCoordinates();
    // The eraser's test, in drawer pixels.
    [[nodiscard]] bool intersectRegion(const QRectF& rect) const;
    [[nodiscard]] bool intersectRegion(const DirtyRect& r) const { return intersectRegion(r.toRectF()); }

    [[nodiscard]] FGraphicPtr clone() const override;
};

using FGraphicTrianglePtr = std::shared_ptr<FGraphicTriangle>;
