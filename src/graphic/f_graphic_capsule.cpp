/*
 * Draws a rounded rectangle and tests it against points, lassos and erasers. rect is the
 * untransformed shape, painted under transformMatrix, while transformedRect is its box after the
 * transform and serves the hit tests. transformEnd derives the second from the first, so it has to
 * run after a transform before the tests see the new place. Both are in relative units and become
 * pixels in roundedPath.
 */
#include "graphic/f_graphic_capsule.h"

#include <algorithm>

#include "graphic/f_graphic_circle.h"
#include "graphic/shape_geometry.h"

FGraphicCapsule::FGraphicCapsule() : ClosedShapeGraphic(Qt::RoundCap, Qt::RoundJoin) { _initialize(); }

void FGraphicCapsule::_initialize() {
    rect = QRectF();
    transformedRect = QRectF();
    path.setFillRule(Qt::WindingFill);
}

void FGraphicCapsule::setCapsuleRect(const QRectF& r) {
    rect = r;
    // Setting both makes hit tests work before any transform has ended.
    transformedRect = r;
    updateDrawCapsule();
}

QPainterPath FGraphicCapsule::roundedPath(const QRectF& relative) const {
    const QSizeF s = canvasSize();
    const QRectF p(relative.left() * s.width(), relative.top() * s.height(), relative.width() * s.width(),
                   relative.height() * s.height());
    // A fifth of the shorter side: 200 x 100 pixels gives corners of radius 20. A rectangle
    // without positive width and height yields an empty path.
    const double c = 0.2 * std::min(p.width(), p.height());
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    if (p.width() > 0 && p.height() > 0) out.addRoundedRect(p, c, c, Qt::AbsoluteSize);
    return out;
}

void FGraphicCapsule::updateDrawCapsule() { path = roundedPath(rect); }

void FGraphicCapsule::prepareToPaint() {
    ClosedShapeGraphic::prepareToPaint();
    updateDrawCapsule();
}

void FGraphicCapsule::onDraw(QPainter& canvas) {
    if (!visible) return;
    paintShape(canvas, path);
}

DirtyRect FGraphicCapsule::getBound() const {
    const double w = strokePaint.strokeWidth;
    const glm::dmat4* m = transformMatrix.get();
    return ShapeGeometry::strokedShapeBound(path.boundingRect(), w, m ? mapRadius(*m, w) : w, m);
}

void FGraphicCapsule::transformEnd() {
    if (!transformMatrix) return;
    const QSizeF s = canvasSize();
    if (s.width() <= 0 || s.height() <= 0) return;
    // Starts from rect because the matrix holds the whole transform so far; starting from
    // transformedRect would apply earlier moves twice.
    const QRectF p(rect.left() * s.width(), rect.top() * s.height(), rect.width() * s.width(),
                   rect.height() * s.height());
    // The result is an upright box. A 100 pixel square turned by 45 degrees is hit-tested as one
    // about 141 pixels wide.
    const QRectF box = ShapeGeometry::mappedBox(*transformMatrix, p);
    transformedRect = QRectF(box.left() / s.width(), box.top() / s.height(), box.width() / s.width(),
                             box.height() / s.height());
}

FGraphicPtr FGraphicCapsule::clone() const {
    auto c = std::make_shared<FGraphicCapsule>();
    c->gid = makeCloneGid();
    // Comes before setCapsuleRect, which builds the path from the canvas size at once. Likewise,
    // transformEnd below needs the matrix to be in place.
    c->setCanvasSize(curWidth, curHeight);
    c->setCapsuleRect(rect);
    copyStyleInto(*c);
    c->setTransformMatrix(transformMatrix);
    c->setRelativeMatrix(relativeMatrix);
    c->modify(getProps());
    c->transformEnd();
    c->updateDrawCapsule();
    return c;
}

bool FGraphicCapsule::intersect(QPointF a, QPointF b) const {
    const QPainterPath shape = roundedPath(transformedRect);
    return shape.contains(a) || shape.contains(b);
}

bool FGraphicCapsule::intersectPath(const QPainterPath& lasso) const {
    // Any overlap counts, even a lasso drawn wholly inside the shape.
    return lasso.intersects(roundedPath(transformedRect));
}

int FGraphicCapsule::countRectCornersInPath(const QRectF& r, const QPainterPath& shape) {
    return FGraphicCircle::countRectCornersInPath(r, shape);
}

bool FGraphicCapsule::shapeHitByEraser(const QPainterPath& shape, const QRectF& eraser,
                                       FShapeTransparentType type) {
    // An eraser without area, or an empty shape, is judged by the eraser's corners instead of by
    // overlap.
    if (shape.isEmpty() || !(eraser.width() > 0) || !(eraser.height() > 0)) {
        return countRectCornersInPath(eraser, shape) >= 1 && type != FShapeTransparentType::fullyTransparent;
    }
    if (!shape.intersects(eraser)) return false;
    if (type != FShapeTransparentType::fullyTransparent) return true;
    // A fully transparent shape is hit only at its edge: an eraser wholly inside misses, while one
    // that crosses the outline or surrounds the shape hits.
    return !shape.contains(eraser);
}

bool FGraphicCapsule::isTouchRectIntersectWithLine(const QRectF& eraser) const {
    return shapeHitByEraser(roundedPath(transformedRect), eraser, transparentType);
}
