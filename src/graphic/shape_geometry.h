#pragma once

#include <QPointF>
#include <QRectF>
#include <array>
#include <glm/mat4x4.hpp>
#include <optional>
#include <vector>

#include "platform/dirty_rect.h"

// Small pixel-space helpers shared by the line, arrow, polygon, circle and capsule graphics.
namespace ShapeGeometry {

// The matrix applied to (x, y, 0, 1), first two components, no perspective division.
[[nodiscard]] QPointF mapPoint(const glm::dmat4& m, QPointF p);
// The smallest upright rectangle holding the four mapped corners of r.
[[nodiscard]] QRectF mappedBox(const glm::dmat4& m, const QRectF& r);
// Mean length (first three components) of the matrix applied to (w, 0, 0, 0) and (0, w, 0, 0).
[[nodiscard]] double meanAxisLength(const glm::dmat4& m, double w);
// r grown by d on every side; a zero-size r stays a rectangle.
[[nodiscard]] DirtyRect grown(const QRectF& r, double d);
// The union as min/max of the edges; unlike QRectF::united it keeps zero-size rectangles.
[[nodiscard]] QRectF unite(const QRectF& a, const QRectF& b);
// What a stroke `width` wide whose paint reaches `reach` past the box of its centre line (drawer
// pixels before the transform) can cover: the box grown by the reach, mapped through `m` when there
// is one, and antialiasing around that: a device pixel, or two for a stroke at most a device pixel
// wide, which the painter draws as a thin line whose ends reach farther than its width. Thin
// strokes and strokes scaled down need it most: it can exceed the reach itself.
[[nodiscard]] DirtyRect strokedBox(const QRectF& box, double reach, double width, const glm::dmat4* m);
// The bound of an outline stroked `width` wide along `box` (drawer pixels before `m`): the mapped
// box grown by `margin` (the shape's own allowance, after the transform), and never less than the
// stroke and its antialiasing reach, which a thin or scaled-down stroke needs more of.
[[nodiscard]] DirtyRect strokedShapeBound(const QRectF& box, double width, double margin,
                                          const glm::dmat4* m);
// What a fill of the area in `box` can cover: the mapped box and a device pixel of antialiasing.
[[nodiscard]] DirtyRect filledBox(const QRectF& box, const glm::dmat4* m);
// How far past its vertex the miter join of a stroke `width` wide reaches, the edges arriving along
// `in` and leaving along `out`: the miter tip, or where the painter cuts a miter longer than
// `miterLimit` widths. The farthest a join can reach when a direction is unknown (zero length).
[[nodiscard]] double miterReach(QPointF in, QPointF out, double width, double miterLimit);
// The box of the miter joins of the closed outline through `vertices` (a last vertex equal to the
// first is the closing one): every vertex grown by its join's reach. None for fewer than two
// distinct vertices, which stroke nothing.
[[nodiscard]] std::optional<QRectF> miterJoinBox(const std::vector<QPointF>& vertices, double width,
                                                 double miterLimit);
// left <= x < right and top <= y < bottom.
[[nodiscard]] bool insideHalfOpen(const QRectF& r, QPointF p);
// The four edges as segments in the order top, right, bottom, left.
[[nodiscard]] std::array<std::array<QPointF, 2>, 4> rectEdges(const QRectF& r);
// Corners top-left, top-right, bottom-right, bottom-left.
[[nodiscard]] std::array<QPointF, 4> rectCorners(const QRectF& r);

}  // namespace ShapeGeometry
