/*
 * Builds 2D affine transforms as 4x4 matrices, converts them to and from QTransform and maps
 * points and rectangles through them. glm indexes m[column][row], so the translation sits in m[3].
 */
#include "platform/wb_matrix.h"

#include <cmath>

namespace WbMatrix {

glm::dmat4 identity() { return glm::dmat4(1.0); }

glm::dmat4 translation(double dx, double dy) {
    glm::dmat4 m(1.0);
    m[3][0] = dx;
    m[3][1] = dy;
    return m;
}

glm::dmat4 scaling(double sx, double sy) {
    glm::dmat4 m(1.0);
    m[0][0] = sx;
    m[1][1] = sy;
    return m;
}

// A positive angle turns +x towards +y: at pi/2, (1, 0) maps to (0, 1).
glm::dmat4 rotation(double radians) {
    glm::dmat4 m(1.0);
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
    return m;
}

// QTransform multiplies row vectors, so its m12 equals m[0][1] and no transpose is needed; z and
// perspective terms are dropped.
QTransform toQTransform(const glm::dmat4& m) {
    return QTransform(m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]);
}

glm::dmat4 fromQTransform(const QTransform& t) {
    glm::dmat4 m(1.0);
    m[0][0] = t.m11();
    m[0][1] = t.m12();
    m[1][0] = t.m21();
    m[1][1] = t.m22();
    m[3][0] = t.dx();
    m[3][1] = t.dy();
    return m;
}

QPointF mapPoint(const glm::dmat4& m, QPointF p) {
    return {m[0][0] * p.x() + m[1][0] * p.y() + m[3][0], m[0][1] * p.x() + m[1][1] * p.y() + m[3][1]};
}

// Gives the upright bounding box. Rotation can make any corner the extreme: the unit square turned
// by pi/4 spans x from about -0.71 to 0.71.
QRectF mapRect(const glm::dmat4& m, const QRectF& r) {
    const QPointF a = mapPoint(m, r.topLeft());
    const QPointF b = mapPoint(m, r.topRight());
    const QPointF c = mapPoint(m, r.bottomLeft());
    const QPointF d = mapPoint(m, r.bottomRight());
    const double l = std::min(std::min(a.x(), b.x()), std::min(c.x(), d.x()));
    const double t = std::min(std::min(a.y(), b.y()), std::min(c.y(), d.y()));
    const double rr = std::max(std::max(a.x(), b.x()), std::max(c.x(), d.x()));
    const double bb = std::max(std::max(a.y(), b.y()), std::max(c.y(), d.y()));
    return QRectF(QPointF(l, t), QPointF(rr, bb));
}

// Covers the entries mapPoint ignores too.
bool isFinite(const glm::dmat4& m) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!std::isfinite(m[c][r])) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace WbMatrix
