#pragma once

#include <QPointF>
#include <QRectF>
#include <array>
#include <glm/mat4x4.hpp>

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
// left <= x < right and top <= y < bottom.
[[nodiscard]] bool insideHalfOpen(const QRectF& r, QPointF p);
// The four edges as segments in the order top, right, bottom, left.
[[nodiscard]] std::array<std::array<QPointF, 2>, 4> rectEdges(const QRectF& r);
// Corners top-left, top-right, bottom-right, bottom-left.
[[nodiscard]] std::array<QPointF, 4> rectCorners(const QRectF& r);

}  // namespace ShapeGeometry
