#pragma once

#include <QPointF>
#include <glm/mat4x4.hpp>
#include <vector>

// Segment and polygon tests, matrix conversions between absolute and relative units, and the
// decimal truncation of records.
class MathUtils {
public:
    // Whether segments p1-p2 and p3-p4 meet (touching and collinear overlap count).
    [[nodiscard]] static bool _intersect3(QPointF p1, QPointF p2, QPointF p3, QPointF p4);
    // (a - c) x (b - c).
    [[nodiscard]] static double _mult(QPointF a, QPointF b, QPointF c);
    // The same question answered by orientations.
    [[nodiscard]] static bool doLinesIntersect(QPointF p1, QPointF p2, QPointF p3, QPointF p4);
    // (b - a) x (c - a): the side of line a-b on which c lies, 0 when collinear.
    [[nodiscard]] static double direction(QPointF a, QPointF b, QPointF c);
    // p inside the axis-aligned box of a and b, borders included.
    [[nodiscard]] static bool isOnSegment(QPointF a, QPointF b, QPointF p);
    // Point in polygon (the last vertex joins the first); false for an empty polygon.
    [[nodiscard]] static bool rayCastingAlgorithm(QPointF point, const std::vector<QPointF>& polygon);
    [[nodiscard]] static bool isPointInCircle(QPointF point, double centerX, double centerY, double radius);

    // Translation divided by width / height; the identity when either is not positive or the
    // result would not be finite.
    [[nodiscard]] static glm::dmat4 absoluteToRelativeMatrix(const glm::dmat4& matrix, double width,
                                                             double height);
    // Translation multiplied by width / height.
    [[nodiscard]] static glm::dmat4 relativeToAbsoluteMatrix(const glm::dmat4& matrix, double width,
                                                             double height);
    // The inverse; the identity and a log line when the determinant is 0.
    [[nodiscard]] static glm::dmat4 getReverseMatrix(const glm::dmat4& matrix);
    // Truncated toward zero to `digits` (0..18) decimals. A value within four units in the last
    // place of one with no more decimals is taken as that one, so cutting again changes nothing;
    // zero is always +0. A non-finite value throws std::invalid_argument.
    [[nodiscard]] static double keepDecimal(int digits, double value);
};
