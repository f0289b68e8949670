/*
 * The five-vertex case of the polygon: new vertices go to the base and the pixel path is rebuilt
 * at once, so getBound is right before the first paint.
 */
#include "graphic/f_graphic_pentagon.h"

FGraphicPentagon::FGraphicPentagon() : PolygonGraphic(5, 2) {}

void FGraphicPentagon::setPentagonPoints(QPointF p0, QPointF p1, QPointF p2, QPointF p3, QPointF p4) {
    writeVertices({p0, p1, p2, p3, p4});
    updateDrawingCoordinates();
}

void FGraphicPentagon::updateDrawingCoordinates() { rebuildPath(); }

bool FGraphicPentagon::intersectRegion(const QRectF& rect) const { return regionHitByRayCasting(rect); }

FGraphicPtr FGraphicPentagon::clone() const {
    auto c = std::make_shared<FGraphicPentagon>();
    c->gid = makeCloneGid();
    copyPolygonInto(*c);
    return c;
}
