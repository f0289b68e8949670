#pragma once

#include <QPointF>
#include <memory>

#include "graphic/f_graphic_type.h"
#include "graphic/polygon_graphic.h"

// A four-vertex outline: the square, parallelogram and rhombus tools alike (graphic type 16).
class FGraphicQuadrilateral : public PolygonGraphic {
public:
    FGraphicQuadrilateral();

    [[nodiscard]] int getType() const override { return FGraphicType::typeQuadrilateral; }

    // Writes points and transformedPoints, then rebuilds the path at once.
    void setQuadrilateralPoint(QPointF p0, QPointF p1, QPointF p2, QPointF p3);
    void updateDrawingCoordinates();
    // The eraser's test, in drawer pixels.
    [[nodiscard]] bool intersectRegion(const QRectF& rect) const;
    [[nodiscard]] bool intersectRegion(const DirtyRect& r) const { return intersectRegion(r.toRectF()); }

    [[nodiscard]] FGraphicPtr clone() const override;
};

using FGraphicQuadrilateralPtr = std::shared_ptr<FGraphicQuadrilateral>;
