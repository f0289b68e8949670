#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <vector>

#include "graphic/closed_shape_graphic.h"

// A closed outline given by its vertices in relative units, in outline order. The drawing
// actions compute the vertices; the polygon only paints, measures and hit-tests them.
class PolygonGraphic : public ClosedShapeGraphic {
public:
    std::vector<QPointF> points;
    std::vector<QPointF> transformedPoints;
    QPainterPath path;

    void prepareToPaint() override;
    void onDraw(QPainter& canvas) override;
    [[nodiscard]] DirtyRect getBound() const override;
    void transformEnd() override;
    [[nodiscard]] bool intersect(QPointF a, QPointF b) const override;
    [[nodiscard]] bool intersectPath(const QPainterPath& lasso) const override;

    // Writes both vertex lists (loaders use it with a record's list); a list of another length
    // than the polygon's is refused. The path is not rebuilt here.
    bool writeVertices(const std::vector<QPointF>& vertices);

protected:
    PolygonGraphic(int vertexCount, double boundFactor);
    // Moves to the first vertex in drawer pixels, lines to the others, closes.
    void rebuildPath();
    [[nodiscard]] std::vector<QPointF> transformedPixelPoints() const;
    // The eraser test of the triangle, quadrilateral and pentagon (ray casting, orientations).
    [[nodiscard]] bool regionHitByRayCasting(const QRectF& rect) const;
    // The eraser test of the hexagon (path containment, parametric crossings).
    [[nodiscard]] bool regionHitByPath(const QRectF& rect) const;
    // Style, vertices, canvas size, matrices (identity where absent) and props into a clone.
    void copyPolygonInto(PolygonGraphic& target) const;

private:
    double boundFactor_;
};
