#pragma once

#include <QPointF>
#include <memory>

#include "graphic/f_graphic_type.h"
#include "graphic/polygon_graphic.h"

// A pentagon (graphic type 43).
class FGraphicPentagon : public PolygonGraphic {
public:
    FGraphicPentagon();

    [[nodiscard]] int getType() const override { return FGraphicType::typePentagon; }

    // Writes points and transformedPoints, then rebuilds the path at once.
    void setPentagonPoints(QPointF p0, QPointF p1, QPointF p2, QPointF p3, QPointF p4);
    void updateDrawingCoordinates();
    // The eraser's test, in drawer pixels.
    [[nodiscard]] bool intersectRegion(const QRectF& rect) const;
    [[nodiscard]] bool intersectRegion(const DirtyRect& r) const { return intersectRegion(r.toRectF()); }

    [[nodiscard]] FGraphicPtr clone() const override;
};

using FGraphicPentagonPtr = std::shared_ptr<FGraphicPentagon>;
