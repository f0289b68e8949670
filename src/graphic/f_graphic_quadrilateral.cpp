/*
 * The four-vertex case of the polygon: setting the corners rebuilds the pixel path at once, and a
 * clone takes a gid of its own before style, corners and matrices are copied in.
 */
#include "graphic/f_graphic_quadrilateral.h"

FGraphicQuadrilateral::FGraphicQuadrilateral() : PolygonGraphic(4, 2) {}

void FGraphicQuadrilateral::setQuadrilateralPoint(QPointF p0, QPointF p1, QPointF p2, QPointF p3) {
    writeVertices({p0, p1, p2, p3});
    updateDrawingCoordinates();
}

void FGraphicQuadrilateral::updateDrawingCoordinates() { rebuildPath(); }

bool FGraphicQuadrilateral::intersectRegion(const QRectF& rect) const { return regionHitByRayCasting(rect); }

FGraphicPtr FGraphicQuadrilateral::clone() const {
    auto c = std::make_shared<FGraphicQuadrilateral>();
    c->gid = makeCloneGid();
    copyPolygonInto(*c);
    return c;
}
