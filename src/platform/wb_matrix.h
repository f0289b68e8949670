#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <glm/mat4x4.hpp>

// glm::dmat4 used as a 2D affine transform (column-major: m[3][0] / m[3][1] are the x / y
// translation). QTransform only appears at painting time.
namespace WbMatrix {

[[nodiscard]] glm::dmat4 identity();
[[nodiscard]] glm::dmat4 translation(double dx, double dy);
[[nodiscard]] glm::dmat4 scaling(double sx, double sy);
// Rotation by `radians` about the z axis (positive turns x towards y, clockwise on screen).
[[nodiscard]] glm::dmat4 rotation(double radians);

[[nodiscard]] QTransform toQTransform(const glm::dmat4& m);
[[nodiscard]] glm::dmat4 fromQTransform(const QTransform& t);

// The point mapped by the matrix's 2D affine part.
[[nodiscard]] QPointF mapPoint(const glm::dmat4& m, QPointF p);
// The bounding box of the four mapped corners.
[[nodiscard]] QRectF mapRect(const glm::dmat4& m, const QRectF& r);

[[nodiscard]] bool isFinite(const glm::dmat4& m);

}  // namespace WbMatrix
