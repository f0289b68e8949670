#pragma once

#include <QPointF>
#include <QRectF>
#include <array>
#include <optional>

// Vertex construction of the drag-built shapes. Points are in relative units (x / W, y / H);
// W and H are the drawer width and height in pixels. Constructions that measure in pixels give
// nothing when the drawer has no area, so a zero-sized canvas never divides by zero.
namespace ShapeDragGeometry {

struct CircleGeometry {
    double radius = 0;  // a fraction of min(W, H)
    double centerX = 0;
    double centerY = 0;
};

// The drag is a diameter; the radius is measured in units of the shorter drawer side.
[[nodiscard]] std::optional<CircleGeometry> circle(QPointF s, QPointF e, double w, double h);
// The rectangle spanned by the two points, left <= right and top <= bottom.
[[nodiscard]] QRectF capsuleRect(QPointF s, QPointF e);
// Apex at the start, base through the end, mirrored about the vertical through the apex.
[[nodiscard]] std::array<QPointF, 3> isoscelesTriangle(QPointF s, QPointF e);
// A square with one corner at the start, on the side of the end, side = the longer pixel extent.
[[nodiscard]] std::optional<std::array<QPointF, 4>> square(QPointF s, QPointF e, double w, double h);
[[nodiscard]] std::array<QPointF, 4> parallelogram(QPointF s, QPointF e);
[[nodiscard]] std::array<QPointF, 4> rhombus(QPointF s, QPointF e);
// Regular on screen, vertex 0 at the start, clockwise; only the drag's length counts.
[[nodiscard]] std::optional<std::array<QPointF, 5>> pentagon(QPointF s, QPointF e, double w, double h);
[[nodiscard]] std::array<QPointF, 6> hexagon(QPointF s, QPointF e);

}  // namespace ShapeDragGeometry
