/*
 * Hands vertex storage, path building and ray-cast hit testing to the polygon base, adding only
 * the three-corner setter and cloning.
 */
#include "graphic/f_graphic_triangle.h"

FGraphicTriangle::FGraphicTriangle() : PolygonGraphic(3, 2.5) {}

void FGraphicTriangle::setTrianglePoint(QPointF p0, QPointF p1, QPointF p2) {
    writeVertices({p0, p1, p2});
    // Follows the write, so that the path is rebuilt from the new corners.
    updateDrawingCoordinates();
}

void FGraphicTriangle::updateDrawingCoordinates() { rebuildPath(); }

bool FGraphicTriangle::intersectRegion(const QRectF& rect) const { return regionHitByRayCasting(rect); }

FGraphicPtr FGraphicTriangle::clone() const {
    auto c = std::make_shared<FGraphicTriangle>();
    c->gid = makeCloneGid();
    copyPolygonInto(*c);
    return c;
}
