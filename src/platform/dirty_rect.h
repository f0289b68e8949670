#pragma once

#include <QPointF>
#include <QRectF>
#include <optional>

// A rectangle in drawer pixels as (left, top, right, bottom). Unlike QRectF::united, the union
// keeps zero-size rectangles: it is always the min of the left/top edges and the max of the
// right/bottom edges. "None" (nothing to repaint) is std::optional<DirtyRect>.
struct DirtyRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    constexpr DirtyRect() = default;
    constexpr DirtyRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}

    [[nodiscard]] static DirtyRect fromRect(const QRectF& r);
    [[nodiscard]] static DirtyRect fromPoints(QPointF a, QPointF b);
    // w x h centred on c.
    [[nodiscard]] static DirtyRect centered(QPointF c, double w, double h);

    [[nodiscard]] double width() const { return right - left; }
    [[nodiscard]] double height() const { return bottom - top; }
    [[nodiscard]] bool isZero() const { return left == 0.0 && top == 0.0 && right == 0.0 && bottom == 0.0; }
    // No area: right <= left or bottom <= top.
    [[nodiscard]] bool isEmpty() const { return !(right > left) || !(bottom > top); }

    // All four edges finite.
    [[nodiscard]] bool isFinite() const;
    // Ignores a member with a non-finite edge (both non-finite: this one).
    [[nodiscard]] DirtyRect united(const DirtyRect& other) const;
    // Grown by d on every side.
    [[nodiscard]] DirtyRect grown(double d) const { return grown(d, d, d, d); }
    [[nodiscard]] DirtyRect grown(double l, double t, double r, double b) const;
    [[nodiscard]] DirtyRect translated(double dx, double dy) const;
    // Half-open: left <= x < right and top <= y < bottom.
    [[nodiscard]] bool containsHalfOpen(QPointF p) const;
    // Whether the two rectangles share area or an edge (closed intervals).
    [[nodiscard]] bool overlaps(const DirtyRect& other) const;

    [[nodiscard]] QRectF toRectF() const { return QRectF(QPointF(left, top), QPointF(right, bottom)); }

    bool operator==(const DirtyRect&) const = default;
};

// The union of two optional rectangles, ignoring members with a non-finite edge: none only when
// neither is a finite rectangle.
[[nodiscard]] std::optional<DirtyRect> uniteDirty(const std::optional<DirtyRect>& a,
                                                  const std::optional<DirtyRect>& b);
