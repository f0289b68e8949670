/*
 * Fixes the polygon base at six vertices and forwards path building, eraser tests and copying to
 * it.
 */
#include "graphic/f_graphic_hexagon.h"

FGraphicHexagon::FGraphicHexagon() : PolygonGraphic(6, 2) { alphaBeforeFill = true; }

void FGraphicHexagon::setPathPoint(QPointF p0, QPointF p1, QPointF p2, QPointF p3, QPointF p4, QPointF p5) {
    writeVertices({p0, p1, p2, p3, p4, p5});
}

void FGraphicHexagon::lineTo() { rebuildPath(); }

bool FGraphicHexagon::isTouchRectIntersectWithLine(const QRectF& rect) const { return regionHitByPath(rect); }

FGraphicPtr FGraphicHexagon::clone() const {
    // The copy gets a gid of its own before the polygon's data is copied in.
    auto c = std::make_shared<FGraphicHexagon>();
    c->gid = makeCloneGid();
    copyPolygonInto(*c);
    return c;
}
