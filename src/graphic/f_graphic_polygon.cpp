/*
 * Shared geometry of closed outlines with a fixed number of vertices, kept as fractions of the
 * canvas size. `points` is the outline before transformMatrix and builds the path;
 * `transformedPoints` is the outline after it and is what the hit tests read. A changed matrix
 * therefore reaches the hit tests only once transformEnd has run, while getBound maps the last
 * built path through the matrix itself.
 */
#include "graphic/f_graphic_polygon.h"

#include "graphic/f_graphic_segment.h"
#include "graphic/f_shape_geometry.h"
#include "model/math_utils.h"

FGraphicPolygon::FGraphicPolygon(int vertexCount, double boundFactor)
    : FGraphicClosedShape(Qt::FlatCap, Qt::MiterJoin),
      points(static_cast<size_t>(vertexCount)),
      transformedPoints(static_cast<size_t>(vertexCount)),
      boundFactor_(boundFactor) {
    path.setFillRule(Qt::WindingFill);
}

bool FGraphicPolygon::writeVertices(const std::vector<QPointF>& vertices) {
    // A wrong count changes nothing. Both lists must keep the same length, because transformEnd
    // indexes them with one counter.
    if (vertices.size() != points.size()) return false;
    points = vertices;
    transformedPoints = vertices;
    return true;
}

void FGraphicPolygon::rebuildPath() {
    const QSizeF s = canvasSize();
    path = QPainterPath();
    path.setFillRule(Qt::WindingFill);
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF p(points[i].x() * s.width(), points[i].y() * s.height());
        if (i == 0) {
            path.moveTo(p);
        } else {
            path.lineTo(p);
        }
    }
    path.closeSubpath();
}

void FGraphicPolygon::onDraw(QPainter& canvas) {
    if (!visible) return;
    // The path is in pixels, so it is made anew for each paint to follow the current canvas size.
    rebuildPath();
    paintShape(canvas, path);
}

DirtyRect FGraphicPolygon::getBound() const {
    QRectF b = path.boundingRect();
    double w = strokePaint.strokeWidth;
    if (transformMatrix) {
        b = FShapeGeometry::mappedBox(*transformMatrix, b);
        // The stroke width goes through the same matrix as the box, so the margin fits the
        // transformed shape. Without a matrix, a factor of 2 and a width of 3 give a margin of 6.
        w = mapRadius(*transformMatrix, w);
    }
    return FShapeGeometry::grown(b, boundFactor_ * w);
}

void FGraphicPolygon::transformEnd() {
    if (!transformMatrix) return;
    const QSizeF s = canvasSize();
    // An empty canvas would divide by zero below; the previous transformed points stay.
    if (s.width() <= 0 || s.height() <= 0) return;
    for (size_t i = 0; i < points.size(); ++i) {
        // Always maps from `points`, so calling this twice does not apply the matrix twice. On a
        // 1000 x 500 canvas (0.2, 0.4) is pixel (200, 200); a move of 100 to the right gives (300,
        // 200), stored as (0.3, 0.4).
        const QPointF q = FShapeGeometry::mapPoint(
            *transformMatrix, QPointF(points[i].x() * s.width(), points[i].y() * s.height()));
        transformedPoints[i] = QPointF(q.x() / s.width(), q.y() / s.height());
    }
}

std::vector<QPointF> FGraphicPolygon::transformedPixelPoints() const {
    const QSizeF s = canvasSize();
    std::vector<QPointF> out;
    out.reserve(transformedPoints.size());
    for (const QPointF& p : transformedPoints) out.emplace_back(p.x() * s.width(), p.y() * s.height());
    return out;
}

bool FGraphicPolygon::intersect(QPointF a, QPointF b) const {
    const auto p = transformedPixelPoints();
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    shape.addPolygon(QPolygonF(QList<QPointF>(p.begin(), p.end())));
    shape.closeSubpath();
    // Only the two end points count, and the inside counts whatever the transparency.
    return shape.contains(a) || shape.contains(b);
}

bool FGraphicPolygon::intersectPath(const QPainterPath& lasso) const {
    for (const QPointF& p : transformedPixelPoints()) {
        if (lasso.contains(p)) return true;
    }
    return false;
}

bool FGraphicPolygon::regionHitByRayCasting(const QRectF& rect) const {
    const auto p = transformedPixelPoints();
    // Three tests, ending at the first hit: a vertex in the rectangle, a rectangle corner in the
    // shape, then crossing edges.
    for (const QPointF& v : p) {
        if (FShapeGeometry::insideHalfOpen(rect, v)) return true;
    }
    // Catches a rectangle lying wholly inside, where no vertex or edge meets it. A fully
    // transparent shape skips this, so there only its outline can be hit.
    if (transparentType != FShapeTransparentType::fullyTransparent) {
        for (const QPointF& c : FShapeGeometry::rectCorners(rect)) {
            if (MathUtils::rayCastingAlgorithm(c, p)) return true;
        }
    }
    const auto edges = FShapeGeometry::rectEdges(rect);
    for (size_t i = 0; i < p.size(); ++i) {
        const QPointF a = p[i];
        // The modulo closes the outline: with five vertices, index 4 is joined to index 0.
        const QPointF b = p[(i + 1) % p.size()];
        for (const auto& e : edges) {
            if (MathUtils::doLinesIntersect(a, b, e[0], e[1])) return true;
        }
    }
    return false;
}

// Same three steps as regionHitByRayCasting, but corners are tested against a winding-fill path
// and edges with the segment graphic's own crossing test.
bool FGraphicPolygon::regionHitByPath(const QRectF& rect) const {
    const auto p = transformedPixelPoints();
    for (const QPointF& v : p) {
        if (FShapeGeometry::insideHalfOpen(rect, v)) return true;
    }
    if (transparentType != FShapeTransparentType::fullyTransparent) {
        QPainterPath shape;
        shape.setFillRule(Qt::WindingFill);
        shape.addPolygon(QPolygonF(QList<QPointF>(p.begin(), p.end())));
        shape.closeSubpath();
        for (const QPointF& c : FShapeGeometry::rectCorners(rect)) {
            if (shape.contains(c)) return true;
        }
    }
    const auto edges = FShapeGeometry::rectEdges(rect);
    for (size_t i = 0; i < p.size(); ++i) {
        const QPointF a = p[i];
        const QPointF b = p[(i + 1) % p.size()];
        for (const auto& e : edges) {
            if (FGraphicSegment::_intersectsWithEdge(a, b, e[0], e[1])) return true;
        }
    }
    return false;
}

void FGraphicPolygon::copyPolygonInto(FGraphicPolygon& target) const {
    copyStyleInto(target);
    // Also resets the target's transformed points to the plain ones, so the matrix must be set
    // afterwards and transformEnd run last to place them. The target needs the same vertex count,
    // or the vertices are refused.
    target.writeVertices(points);
    target.setTransformMatrix(transformMatrix);
    target.setRelativeMatrix(relativeMatrix);
    target.modify(getProps());
    target.transformEnd();
    target.rebuildPath();
}
