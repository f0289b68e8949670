/*
 * Keeps a circle in canvas-relative units and turns it into pixels when it is painted or tested.
 * The untransformed centre and radius feed the path, which onDraw paints and getBound measures, so
 * updateDrawingCoordinates has to run before either. The hit tests read a second, transformed copy
 * instead, which transformEnd derives from the matrix.
 */
#include "graphic/f_graphic_circle.h"

#include <algorithm>

#include "graphic/f_graphic_capsule.h"
#include "graphic/shape_geometry.h"
#include "model/math_utils.h"

FGraphicCircle::FGraphicCircle() : ClosedShapeGraphic(Qt::FlatCap, Qt::MiterJoin) {
    path.setFillRule(Qt::WindingFill);
}

void FGraphicCircle::setCircle(double r, double cx, double cy) {
    radius = r;
    centerX = cx;
    centerY = cy;
    transformedRadius = r;
    transformedCenterX = cx;
    transformedCenterY = cy;
}

// On a 1000 by 500 canvas, centre (0.5, 0.5) and radius 0.2 give a circle of 100 pixels around
// (500, 250).
void FGraphicCircle::updateDrawingCoordinates() {
    const QSizeF s = canvasSize();
    const double m = std::min(s.width(), s.height());
    const QPointF c(centerX * s.width(), centerY * s.height());
    const double r = radius * m;
    path = QPainterPath();
    // A new path starts with the odd-even rule, so winding has to be set again after each reset.
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(c, r, r);
}

void FGraphicCircle::prepareToPaint() {
    ClosedShapeGraphic::prepareToPaint();
    updateDrawingCoordinates();
}

void FGraphicCircle::onDraw(QPainter& canvas) {
    if (!visible) return;
    paintShape(canvas, path);
}

DirtyRect FGraphicCircle::getBound() const {
    const double w = strokePaint.strokeWidth;
    const glm::dmat4* m = transformMatrix.get();
    return ShapeGeometry::strokedShapeBound(path.boundingRect(), w,
                                            m ? ShapeGeometry::meanAxisLength(*m, w) : w, m);
}

void FGraphicCircle::transformEnd() {
    if (!transformMatrix) return;
    const QSizeF s = canvasSize();
    const double m = std::min(s.width(), s.height());
    // Both sides and m are divisors below; on an empty canvas the transformed copy stays as it
    // was.
    if (s.width() <= 0 || s.height() <= 0 || m <= 0) return;
    transformedRadius = mapRadius(*transformMatrix, radius * m) / m;
    const QPointF q =
        ShapeGeometry::mapPoint(*transformMatrix, QPointF(centerX * s.width(), centerY * s.height()));
    transformedCenterX = q.x() / s.width();
    transformedCenterY = q.y() / s.height();
}

FGraphicPtr FGraphicCircle::clone() const {
    auto c = std::make_shared<FGraphicCircle>();
    c->gid = makeCloneGid();
    c->setCircle(radius, centerX, centerY);
    copyStyleInto(*c);
    // A source without a transform gives a clone without one.
    c->transformMatrix = transformMatrix;
    c->relativeMatrix = relativeMatrix;
    c->modify(getProps());
    // Has to follow the matrix assignment: setCircle left the transformed copy equal to the
    // untransformed values.
    c->transformEnd();
    c->updateDrawingCoordinates();
    return c;
}

QPainterPath FGraphicCircle::transformedShape() const {
    const QSizeF s = canvasSize();
    const double m = std::min(s.width(), s.height());
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    shape.addEllipse(QPointF(transformedCenterX * s.width(), transformedCenterY * s.height()),
                     transformedRadius * m, transformedRadius * m);
    return shape;
}

// Tests the two ends against the whole disc, whatever the fill; points between them are not looked
// at.
bool FGraphicCircle::intersect(QPointF a, QPointF b) const {
    const QSizeF s = canvasSize();
    const double m = std::min(s.width(), s.height());
    const double cx = transformedCenterX * s.width();
    const double cy = transformedCenterY * s.height();
    const double r = transformedRadius * m;
    return MathUtils::isPointInCircle(a, cx, cy, r) || MathUtils::isPointInCircle(b, cx, cy, r);
}

// The centre alone decides, so a lasso may cut the rim and still take the circle.
bool FGraphicCircle::intersectPath(const QPainterPath& lasso) const {
    const QSizeF s = canvasSize();
    return lasso.contains(QPointF(transformedCenterX * s.width(), transformedCenterY * s.height()));
}

int FGraphicCircle::countRectCornersInPath(const QRectF& rect, const QPainterPath& shape) {
    int n = 0;
    for (const QPointF& c : ShapeGeometry::rectCorners(rect)) {
        if (shape.contains(c)) ++n;
    }
    return n;
}

bool FGraphicCircle::intersectRegion(const QRectF& rect) const {
    // Uses the transformed outline rather than path, which holds the circle before its matrix.
    return FGraphicCapsule::shapeHitByEraser(transformedShape(), rect, transparentType);
}
