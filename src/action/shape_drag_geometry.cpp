/*
 * Computes shape points from the start s and end e of a drag, in free functions that share no
 * state. Where true pixel lengths matter, the points are scaled by w and h, the shape is built in
 * pixels and the result is divided back. The others stay in relative units, so their proportions
 * on screen vary with the drawer's aspect ratio.
 */
#include "action/shape_drag_geometry.h"

#include <algorithm>
#include <cmath>

namespace ShapeDragGeometry {

namespace {
// NaN fails the comparisons with 0; the isfinite tests are there for infinity.
bool hasArea(double w, double h) { return w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h); }
}  // namespace

std::optional<CircleGeometry> circle(QPointF s, QPointF e, double w, double h) {
    if (!hasArea(w, h)) return std::nullopt;
    const double dx = (s.x() - e.x()) * w;
    const double dy = (s.y() - e.y()) * h;
    CircleGeometry c;
    // On a 1000 x 500 drawer a drag from (0, 0) to (0.3, 0.8) spans 300 by 400 pixels, length 500,
    // so the radius is 250 / 500 = 0.5.
    c.radius = std::sqrt(dx * dx + dy * dy) * 0.5 / std::min(w, h);
    c.centerX = (s.x() + e.x()) / 2;
    c.centerY = (s.y() + e.y()) / 2;
    return c;
}

QRectF capsuleRect(QPointF s, QPointF e) {
    const double left = std::min(s.x(), e.x());
    const double top = std::min(s.y(), e.y());
    const double right = left + std::abs(s.x() - e.x());
    const double bottom = top + std::abs(s.y() - e.y());
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

std::array<QPointF, 3> isoscelesTriangle(QPointF s, QPointF e) {
    // The third point mirrors e about s: s.x = 0.5 and e.x = 0.7 give 0.3.
    return {s, e, QPointF(2 * s.x() - e.x(), e.y())};
}

std::optional<std::array<QPointF, 4>> square(QPointF s, QPointF e, double w, double h) {
    if (!hasArea(w, h)) return std::nullopt;
    const double sx = s.x() * w, sy = s.y() * h, ex = e.x() * w, ey = e.y() * h;
    const double side = std::max(std::abs(sx - ex), std::abs(sy - ey));
    // A leftward drag extends the square to the left, which keeps s on a corner: sx = 300 with
    // side 200 gives left = 100.
    const double left = sx > ex ? sx - side : sx;
    const double top = sy > ey ? sy - side : sy;
    return std::array<QPointF, 4>{QPointF(left / w, top / h), QPointF((left + side) / w, top / h),
                                  QPointF((left + side) / w, (top + side) / h),
                                  QPointF(left / w, (top + side) / h)};
}

std::array<QPointF, 4> parallelogram(QPointF s, QPointF e) {
    // k keeps the sign of the drag, so the slant also works leftward. A drag from x = 0 to 1 puts
    // the other two corners at -0.2 and 1.2.
    const double k = 0.2 * (e.x() - s.x());
    return {s, QPointF(s.x() - k, e.y()), e, QPointF(e.x() + k, s.y())};
}

std::array<QPointF, 4> rhombus(QPointF s, QPointF e) {
    // The drag's x extent is half the width and its y extent the full height, with s as one tip.
    const double d = e.x() - s.x();
    const double m = s.y() + 0.5 * (e.y() - s.y());
    return {s, QPointF(s.x() - d, m), QPointF(s.x(), e.y()), QPointF(s.x() + d, m)};
}

std::optional<std::array<QPointF, 5>> pentagon(QPointF s, QPointF e, double w, double h) {
    if (!hasArea(w, h)) return std::nullopt;
    const QPointF sp(s.x() * w, s.y() * h);
    const QPointF ep(e.x() * w, e.y() * h);
    const double d = std::hypot(sp.x() - ep.x(), sp.y() - ep.y());
    // Circumradius of the pentagon whose inscribed circle has diameter d; d = 100 gives about
    // 61.8.
    const double r = d / (2 * std::cos(M_PI / 5));
    std::array<QPointF, 5> out;
    for (int i = 0; i < 5; ++i) {
        // Steps of 72 degrees from -90 degrees, which points up as y grows downward; the centre
        // lies r below s.
        const double a = i * 1.2566370614359172 - 1.5707963267948966;
        out[i] = QPointF((sp.x() + r * std::cos(a)) / w, (sp.y() + r + r * std::sin(a)) / h);
    }
    // cos(-pi/2) is not exactly 0; vertex 0 is the start point itself.
    out[0] = s;
    return out;
}

std::array<QPointF, 6> hexagon(QPointF s, QPointF e) {
    const double x0 = s.x(), y0 = s.y();
    const double dx = e.x() - x0, dy = e.y() - y0;
    double height = dy;
    // With the smaller extent in x, the height becomes that of a regular hexagon with side |dx|,
    // keeping the direction of dy. Otherwise dy itself is the height.
    if (std::abs(dx) < std::abs(dy)) {
        height = std::sqrt(3.0) * std::abs(dx);
        if (dy < 0) height = -height;
    }
    return {s,
            QPointF(x0 + dx, y0),
            QPointF(x0 + 1.5 * dx, y0 + 0.5 * height),
            QPointF(x0 + dx, y0 + height),
            QPointF(x0, y0 + height),
            QPointF(x0 - 0.5 * dx, y0 + 0.5 * height)};
}

}  // namespace ShapeDragGeometry
