#include "graphic/shape_geometry.h"

#include <algorithm>
#include <cmath>
#include <glm/vec4.hpp>

namespace ShapeGeometry {

QPointF mapPoint(const glm::dmat4& m, QPointF p) {
    const glm::dvec4 v = m * glm::dvec4(p.x(), p.y(), 0.0, 1.0);
    return {v.x, v.y};
}

QRectF mappedBox(const glm::dmat4& m, const QRectF& r) {
    const QPointF c[4] = {mapPoint(m, r.topLeft()), mapPoint(m, r.topRight()), mapPoint(m, r.bottomRight()),
                          mapPoint(m, r.bottomLeft())};
    double l = c[0].x(), t = c[0].y(), rr = c[0].x(), b = c[0].y();
    for (const QPointF& p : c) {
        l = std::min(l, p.x());
        t = std::min(t, p.y());
        rr = std::max(rr, p.x());
        b = std::max(b, p.y());
    }
    return QRectF(QPointF(l, t), QPointF(rr, b));
}

double meanAxisLength(const glm::dmat4& m, double w) {
    const glm::dvec4 a = m * glm::dvec4(w, 0.0, 0.0, 0.0);
    const glm::dvec4 b = m * glm::dvec4(0.0, w, 0.0, 0.0);
    const double la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    const double lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    return (la + lb) / 2.0;
}

DirtyRect grown(const QRectF& r, double d) {
    return {r.left() - d, r.top() - d, r.right() + d, r.bottom() + d};
}

QRectF unite(const QRectF& a, const QRectF& b) {
    return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                  QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

bool insideHalfOpen(const QRectF& r, QPointF p) {
    return r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom();
}

std::array<std::array<QPointF, 2>, 4> rectEdges(const QRectF& r) {
    const QPointF tl = r.topLeft(), tr = r.topRight(), br = r.bottomRight(), bl = r.bottomLeft();
    return {{{tl, tr}, {tr, br}, {br, bl}, {bl, tl}}};
}

std::array<QPointF, 4> rectCorners(const QRectF& r) {
    return {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
}

}  // namespace ShapeGeometry
