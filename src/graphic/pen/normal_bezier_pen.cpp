/*
 * Builds a smoothed centre line by joining the midpoints between input points, while the input
 * points themselves bend the curves. A stroke runs moveTo, then lineTo per point, then one of the
 * two ends, which draws the last half segment that lineTo leaves open. PathBuilder repeats these
 * steps on points already in pixels and a path its caller owns.
 */
#include "graphic/pen/normal_bezier_pen.h"

namespace {
PenPoint withPoint(const PenPoint& p, QPointF point) {
    PenPoint copy = p.clone();
    copy.point = point;
    return copy;
}
}  // namespace

DirtyRect NormalBezierPen::moveTo(const PenPoint& p) {
    const QPointF at = toPixel(p.point);
    lastMidPoint.reset();
    lastPoint = withPoint(p, at);
    // A line from the point to itself: a lone point is drawn as a dot by the round cap.
    QPainterPath segment;
    segment.moveTo(at);
    segment.lineTo(at);
    path.moveTo(at);
    path.lineTo(at);
    return DirtyRect::fromRect(segment.boundingRect());
}

DirtyRect NormalBezierPen::lineTo(const PenPoint& p) {
    if (!lastPoint) return moveTo(p);  // nothing to continue from
    const QPointF q = toPixel(p.point);
    const QPointF b = lastPoint->point;
    const QPointF m = getCenterPoint(b, q);
    QPainterPath segment;
    if (!lastMidPoint) {
        segment.moveTo(b);
        path.moveTo(b);
        lastMidPoint = PenPoint(m, p.eventTime, std::nullopt, 1);
        segment.lineTo(m);
        path.lineTo(m);
    } else {
        const QPointF a = lastMidPoint->point;
        // With a (0,0), b (4,0) and q (8,8), m is (6,4), c1 (2,0) and c2 (5,2). The curve reaches
        // m heading from b to q and the next one leaves it the same way, so the join has no
        // corner.
        const QPointF c1 = getCenterPoint(a, b);
        const QPointF c2 = getCenterPoint(b, m);
        segment.moveTo(a);
        segment.cubicTo(c1, c2, m);
        path.cubicTo(c1, c2, m);
        lastMidPoint->point = m;
    }
    lastPoint = withPoint(p, q);
    return DirtyRect::fromRect(segment.boundingRect());
}

void NormalBezierPen::startChunk() {
    resetPath();
    // The next cubic (or the closing line) starts where the last one ended.
    if (lastMidPoint) {
        // cubicTo starts from the path's current position, so after the reset that must be the
        // last midpoint again.
        path.moveTo(lastMidPoint->point);
    } else if (lastPoint) {
        path.moveTo(lastPoint->point);
    }
}

void NormalBezierPen::end() {
    if (lastPoint) path.lineTo(lastPoint->point);
}

void NormalBezierPen::endWithPoint(const PenPoint& p) { path.lineTo(toPixel(p.point)); }

void NormalBezierPen::PathBuilder::moveTo(QPointF at, QPainterPath& path) {
    hasMid = false;
    hasLast = true;
    last = at;
    path.moveTo(at);
    path.lineTo(at);
}

void NormalBezierPen::PathBuilder::lineTo(QPointF q, QPainterPath& path) {
    if (!hasLast) return moveTo(q, path);
    const QPointF b = last;
    const QPointF m = getCenterPoint(b, q);
    if (!hasMid) {
        path.moveTo(b);
        path.lineTo(m);
        hasMid = true;
    } else {
        // lastMid is still the previous midpoint here; it may be replaced only after this piece is
        // added.
        path.cubicTo(getCenterPoint(lastMid, b), getCenterPoint(b, m), m);
    }
    lastMid = m;
    last = q;
}

void NormalBezierPen::PathBuilder::startChunk(QPainterPath& path) const {
    path = QPainterPath();
    path.setFillRule(Qt::WindingFill);
    if (hasMid) {
        path.moveTo(lastMid);
    } else if (hasLast) {
        path.moveTo(last);
    }
}

void NormalBezierPen::PathBuilder::end(QPainterPath& path) const {
    if (hasLast) path.lineTo(last);
}
