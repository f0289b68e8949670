/*
 * Paints, bounds and hit-tests a closed polygon whose vertices are stored as fractions of the
 * canvas size. Two forms of the outline derive from `points`: `path`, in pixels before the
 * transform, serves onDraw and getBound, while `transformedPoints` serves the hit tests. New
 * vertices therefore need rebuildPath before painting, and transformEnd before hit-testing once a
 * matrix is set. A new canvas size leaves `path` stale until it is rebuilt, which prepareToPaint
 * does.
 */
#include "graphic/polygon_graphic.h"

#include "graphic/segment_graphic.h"
#include "graphic/shape_geometry.h"
#include "model/math_utils.h"

PolygonGraphic::PolygonGraphic(int vertexCount, double boundFactor)
    : ClosedShapeGraphic(Qt::FlatCap, Qt::MiterJoin),
      points(static_cast<size_t>(vertexCount)),
      transformedPoints(static_cast<size_t>(vertexCount)),
      boundFactor_(boundFactor) {
    path.setFillRule(Qt::WindingFill);
}

bool PolygonGraphic::writeVertices(const std::vector<QPointF>& vertices) {
    // Checked before either list changes, so both keep the same length, which transformEnd relies
    // on when it indexes them together.
    if (vertices.size() != points.size()) return false;
    points = vertices;
    transformedPoints = vertices;
    return true;
}

void PolygonGraphic::rebuildPath() {
    const QSizeF s = canvasSize();
    path = QPainterPath();
    // A fresh path starts with the odd-even rule, so the winding rule set in the constructor has
    // to be set again.
    path.setFillRule(Qt::WindingFill);
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF p(points[i].x() * s.width(), points[i].y() * s.height());
        if (i == 0) {
            path.moveTo(p);
        } else {
            path.lineTo(p);
        }
    }
    // Adds a line back to the start unless the last vertex already lies there, so a triangle with
    // distinct corners yields four elements; miterJoinBox drops the repeated one.
    path.closeSubpath();
}

void PolygonGraphic::prepareToPaint() {
    ClosedShapeGraphic::prepareToPaint();
    rebuildPath();
}

void PolygonGraphic::onDraw(QPainter& canvas) {
    if (!visible) return;
    paintShape(canvas, path);
}

DirtyRect PolygonGraphic::getBound() const {
    QRectF b = path.boundingRect();
    double w = strokePaint.strokeWidth;
    // A sharp corner's miter reaches up to the miter limit in widths past its vertex, far beyond
    // the growth of the box: the joins are measured where the outline is stroked, before the
    // transform, with antialiasing around them. They count whatever the fill style, so a change of
    // style repaints the spikes the outline had.
    std::optional<QRectF> joins;
    if (w > 0) {
        std::vector<QPointF> vertices;
        vertices.reserve(static_cast<size_t>(path.elementCount()));
        for (int i = 0; i < path.elementCount(); ++i) vertices.emplace_back(path.elementAt(i));
        // At width 10 and miter limit 4, a 90 degree corner reaches 5 / sin 45 = 7.07 pixels and a
        // 20 degree one 5 / sin 10 = 28.8, both below the cut at 40.3.
        joins = ShapeGeometry::miterJoinBox(vertices, w, strokePaint.strokeMiterLimit);
    } else if (path.elementCount() > 1) {
        joins = b;  // a hairline has no miters, only its antialiasing
    }
    const glm::dmat4* m = transformMatrix.get();
    // The reach is 0 because the join box already includes it; the width only selects the
    // antialiasing margin. This has to precede the mapping of `b` below, since strokedBox applies
    // the matrix itself.
    const DirtyRect painted = joins ? ShapeGeometry::strokedBox(*joins, 0.0, w, m) : DirtyRect();
    if (transformMatrix) {
        b = ShapeGeometry::mappedBox(*transformMatrix, b);
        w = mapRadius(*transformMatrix, w);
    }
    const DirtyRect grown = ShapeGeometry::grown(b, boundFactor_ * w);
    return joins ? grown.united(painted) : grown;
}

void PolygonGraphic::transformEnd() {
    if (!transformMatrix) return;
    const QSizeF s = canvasSize();
    if (s.width() <= 0 || s.height() <= 0) return;
    for (size_t i = 0; i < points.size(); ++i) {
        // The matrix works in pixels: on a 200 by 100 canvas (0.5, 0.5) becomes (100, 50), a shift
        // of 20 to the right gives (120, 50), stored as (0.6, 0.5). Starting from `points` keeps
        // repeated calls from accumulating.
        const QPointF q = ShapeGeometry::mapPoint(
            *transformMatrix, QPointF(points[i].x() * s.width(), points[i].y() * s.height()));
        transformedPoints[i] = QPointF(q.x() / s.width(), q.y() / s.height());
    }
}

std::vector<QPointF> PolygonGraphic::transformedPixelPoints() const {
    const QSizeF s = canvasSize();
    std::vector<QPointF> out;
    out.reserve(transformedPoints.size());
    for (const QPointF& p : transformedPoints) out.emplace_back(p.x() * s.width(), p.y() * s.height());
    return out;
}

bool PolygonGraphic::intersect(QPointF a, QPointF b) const {
    const auto p = transformedPixelPoints();
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    shape.addPolygon(QPolygonF(QList<QPointF>(p.begin(), p.end())));
    shape.closeSubpath();
    return shape.contains(a) || shape.contains(b);
}

bool PolygonGraphic::intersectPath(const QPainterPath& lasso) const {
    for (const QPointF& p : transformedPixelPoints()) {
        if (lasso.contains(p)) return true;
    }
    return false;
}

bool PolygonGraphic::regionHitByRayCasting(const QRectF& rect) const {
    const auto p = transformedPixelPoints();
    for (const QPointF& v : p) {
        if (ShapeGeometry::insideHalfOpen(rect, v)) return true;
    }
    // Catches a rectangle lying wholly inside the polygon, where no vertex is in it and no edges
    // cross. A fully transparent interior does not count, so only the outline can be hit.
    if (transparentType != FShapeTransparentType::fullyTransparent) {
        for (const QPointF& c : ShapeGeometry::rectCorners(rect)) {
            if (MathUtils::rayCastingAlgorithm(c, p)) return true;
        }
    }
    const auto edges = ShapeGeometry::rectEdges(rect);
    for (size_t i = 0; i < p.size(); ++i) {
        const QPointF a = p[i];
        // The modulo adds the closing edge: with five vertices, the last pass joins p[4] to p[0].
        const QPointF b = p[(i + 1) % p.size()];
        for (const auto& e : edges) {
            if (MathUtils::doLinesIntersect(a, b, e[0], e[1])) return true;
        }
    }
    return false;
}

bool PolygonGraphic::regionHitByPath(const QRectF& rect) const {
    const auto p = transformedPixelPoints();
    for (const QPointF& v : p) {
        if (ShapeGeometry::insideHalfOpen(rect, v)) return true;
    }
    if (transparentType != FShapeTransparentType::fullyTransparent) {
        QPainterPath shape;
        // Same rule as the painted path, so areas that a self-crossing outline winds twice count
        // as inside.
        shape.setFillRule(Qt::WindingFill);
        shape.addPolygon(QPolygonF(QList<QPointF>(p.begin(), p.end())));
        shape.closeSubpath();
        for (const QPointF& c : ShapeGeometry::rectCorners(rect)) {
            if (shape.contains(c)) return true;
        }
    }
    const auto edges = ShapeGeometry::rectEdges(rect);
    for (size_t i = 0; i < p.size(); ++i) {
        const QPointF a = p[i];
        const QPointF b = p[(i + 1) % p.size()];
        for (const auto& e : edges) {
            if (SegmentGraphic::_intersectsWithEdge(a, b, e[0], e[1])) return true;
        }
    }
    return false;
}

// The target must have the same vertex count, or writeVertices leaves its vertices as they were.
// transformEnd comes after both the vertices and the matrix, because writeVertices resets the
// transformed list.
void PolygonGraphic::copyPolygonInto(PolygonGraphic& target) const {
    copyStyleInto(target);
    target.writeVertices(points);
    target.setTransformMatrix(transformMatrix);
    target.setRelativeMatrix(relativeMatrix);
    target.modify(getProps());
    target.transformEnd();
    target.rebuildPath();
}
