#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <memory>

#include "graphic/closed_shape_graphic.h"
#include "graphic/f_graphic_type.h"

// A circle stored as a centre in relative units and a radius as a fraction of the shorter
// canvas side, so it stays round whatever the canvas proportions (graphic type 12).
class FGraphicCircle : public ClosedShapeGraphic {
public:
    FGraphicCircle();

    double centerX = 0;
    double centerY = 0;
    double radius = 0;
    QPainterPath path;
    double transformedCenterX = 0;
    double transformedCenterY = 0;
    double transformedRadius = 0;

    [[nodiscard]] int getType() const override { return FGraphicType::typeCircle; }

    // Sets the geometry and its transformed copy; builds nothing.
    void setCircle(double radius, double centerX, double centerY);
    [[nodiscard]] QPointF getCenter() const { return {centerX, centerY}; }
    void updateDrawingCoordinates();

    // The eraser's test, in drawer pixels.
    [[nodiscard]] bool intersectRegion(const QRectF& rect) const;
    [[nodiscard]] bool intersectRegion(const DirtyRect& r) const { return intersectRegion(r.toRectF()); }
    [[nodiscard]] static int countRectCornersInPath(const QRectF& rect, const QPainterPath& path);

    void prepareToPaint() override;
    void onDraw(QPainter& canvas) override;
    [[nodiscard]] DirtyRect getBound() const override;
    void transformEnd() override;
    [[nodiscard]] FGraphicPtr clone() const override;
    [[nodiscard]] bool intersect(QPointF a, QPointF b) const override;
    [[nodiscard]] bool intersectPath(const QPainterPath& lasso) const override;

private:
    [[nodiscard]] QPainterPath transformedShape() const;
};

using FGraphicCirclePtr = std::shared_ptr<FGraphicCircle>;
