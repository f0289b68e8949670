/*
 * Builds, moves and joins rectangles kept as four plain edges. Operations return new values, and
 * edges are put in order only when building from a QRectF or two points, so later steps work on
 * them as given.
 */
#include "platform/dirty_rect.h"

#include <algorithm>
#include <cmath>

DirtyRect DirtyRect::fromRect(const QRectF& r) {
    // A negative width swaps the edges: x 10 with width -4 becomes left 6, right 10.
    const QRectF n = r.normalized();
    return {n.left(), n.top(), n.right(), n.bottom()};
}

DirtyRect DirtyRect::fromPoints(QPointF a, QPointF b) {
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

DirtyRect DirtyRect::centered(QPointF c, double w, double h) {
    return {c.x() - w / 2.0, c.y() - h / 2.0, c.x() + w / 2.0, c.y() + h / 2.0};
}

bool DirtyRect::isFinite() const {
    return std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom);
}

DirtyRect DirtyRect::united(const DirtyRect& o) const {
    // A rectangle with a non-finite edge is no area: min/max with NaN would keep or drop it
    // depending on the order of the union.
    if (!o.isFinite()) return *this;
    if (!isFinite()) return o;
    // Joining (0, 0, 4, 4) with the point (9, 9, 9, 9) gives (0, 0, 9, 9).
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
}

DirtyRect DirtyRect::grown(double l, double t, double r, double b) const {
    // Negative amounts shrink, and may push left past right, which isEmpty reports as no area.
    return {left - l, top - t, right + r, bottom + b};
}

DirtyRect DirtyRect::translated(double dx, double dy) const {
    return {left + dx, top + dy, right + dx, bottom + dy};
}

bool DirtyRect::containsHalfOpen(QPointF p) const {
    return left <= p.x() && p.x() < right && top <= p.y() && p.y() < bottom;
}

bool DirtyRect::overlaps(const DirtyRect& o) const {
    return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
}

// Unlike united, which returns its own rectangle when both are non-finite, this gives none.
std::optional<DirtyRect> uniteDirty(const std::optional<DirtyRect>& a, const std::optional<DirtyRect>& b) {
    const bool useA = a && a->isFinite();
    const bool useB = b && b->isFinite();
    if (!useA) {
        return useB ? b : std::nullopt;
    }
    if (!useB) {
        return a;
    }
    return a->united(*b);
}
