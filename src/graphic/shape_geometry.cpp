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

namespace {
// Device pixels that antialiasing adds around an edge, and around a thin line's ends.
constexpr double kAntialias = 1.0;
constexpr double kThinLineAntialias = 2.0;

QRectF reachBox(const QRectF& box, double reach, const glm::dmat4* m) {
    const double r = std::max(0.0, reach);
    const QRectF b(QPointF(box.left() - r, box.top() - r), QPointF(box.right() + r, box.bottom() + r));
    return m != nullptr ? mappedBox(*m, b) : b;
}
}  // namespace

DirtyRect strokedBox(const QRectF& box, double reach, double width, const glm::dmat4* m) {
    // The painter's test for a thin line scales the width by no less than the matrix's shorter
    // column.
    double shortest = 1.0;
    if (m != nullptr) {
        const double a = std::hypot((*m)[0][0], (*m)[0][1]);
        const double b = std::hypot((*m)[1][0], (*m)[1][1]);
        shortest = std::min(a, b);
    }
    const bool thin = std::max(0.0, width) * shortest <= 1.0 + 1e-9;
    return grown(reachBox(box, reach, m), thin ? kThinLineAntialias : kAntialias);
}

DirtyRect strokedShapeBound(const QRectF& box, double width, double margin, const glm::dmat4* m) {
    return grown(m != nullptr ? mappedBox(*m, box) : box, margin)
        .united(strokedBox(box, width / 2, width, m));
}

DirtyRect filledBox(const QRectF& box, const glm::dmat4* m) {
    return grown(reachBox(box, 0.0, m), kAntialias);
}

double miterReach(QPointF in, QPointF out, double width, double miterLimit) {
    // A miter longer than the limit is cut across, `limit` widths along each outer edge past the
    // vertex (half a width to the side of it); no part of a cut or uncut join lies farther.
    const double cut = width * std::sqrt(miterLimit * miterLimit + 0.25);
    const double li = std::hypot(in.x(), in.y());
    const double lo = std::hypot(out.x(), out.y());
    // Below a thousandth of a pixel the direction of an edge means nothing to the stroker.
    constexpr double kShortest = 1e-3;
    if (!(li > kShortest) || !(lo > kShortest)) return cut;
    // The interior angle theta lies between the reversed arriving edge and the leaving one; the
    // miter tip is (width / 2) / sin(theta / 2) from the vertex.
    const double cosTheta = -(in.x() * out.x() + in.y() * out.y()) / (li * lo);
    const double sinHalf = std::sqrt(std::max(0.0, (1.0 - cosTheta) / 2.0));
    if (!(sinHalf > 0)) return cut;
    return std::min(width / 2.0 / sinHalf, cut);
}

std::optional<QRectF> miterJoinBox(const std::vector<QPointF>& vertices, double width, double miterLimit) {
    size_t n = vertices.size();
    while (n > 1 && vertices[n - 1] == vertices[0]) --n;
    // A single point strokes nothing with the outline's flat cap.
    if (n < 2) return std::nullopt;
    std::optional<QRectF> box;
    for (size_t i = 0; i < n; ++i) {
        const QPointF at = vertices[i];
        const double r =
            miterReach(at - vertices[(i + n - 1) % n], vertices[(i + 1) % n] - at, width, miterLimit);
        const QRectF joint(at.x() - r, at.y() - r, 2 * r, 2 * r);
        box = box ? unite(*box, joint) : joint;
    }
    return box;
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
