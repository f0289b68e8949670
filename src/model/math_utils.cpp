#include "model/math_utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/matrix.hpp>
#include <stdexcept>

#include "platform/wb_log.h"

double MathUtils::_mult(QPointF a, QPointF b, QPointF c) {
    return (a.x() - c.x()) * (b.y() - c.y()) - (b.x() - c.x()) * (a.y() - c.y());
}

bool MathUtils::_intersect3(QPointF p1, QPointF p2, QPointF p3, QPointF p4) {
    const double minX1 = std::min(p1.x(), p2.x());
    const double maxX1 = std::max(p1.x(), p2.x());
    const double minY1 = std::min(p1.y(), p2.y());
    const double maxY1 = std::max(p1.y(), p2.y());
    const double minX2 = std::min(p3.x(), p4.x());
    const double maxX2 = std::max(p3.x(), p4.x());
    const double minY2 = std::min(p3.y(), p4.y());
    const double maxY2 = std::max(p3.y(), p4.y());
    if (maxX1 < minX2 || maxY1 < minY2 || minX1 > maxX2 || minY1 > maxY2) {
        return false;
    }
    // A NaN product fails its ">= 0" test, as wanted.
    if (!(_mult(p3, p2, p1) * _mult(p2, p4, p1) >= 0)) {
        return false;
    }
    return _mult(p1, p4, p3) * _mult(p4, p2, p3) >= 0;
}

double MathUtils::direction(QPointF a, QPointF b, QPointF c) {
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

bool MathUtils::isOnSegment(QPointF a, QPointF b, QPointF p) {
    return std::min(a.x(), b.x()) <= p.x() && p.x() <= std::max(a.x(), b.x()) &&
           std::min(a.y(), b.y()) <= p.y() && p.y() <= std::max(a.y(), b.y());
}

bool MathUtils::doLinesIntersect(QPointF p1, QPointF p2, QPointF p3, QPointF p4) {
    const double d1 = direction(p3, p4, p1);
    const double d2 = direction(p3, p4, p2);
    const double d3 = direction(p1, p2, p3);
    const double d4 = direction(p1, p2, p4);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
        return true;
    }
    if (d1 == 0 && isOnSegment(p3, p4, p1)) {
        return true;
    }
    if (d2 == 0 && isOnSegment(p3, p4, p2)) {
        return true;
    }
    if (d3 == 0 && isOnSegment(p1, p2, p3)) {
        return true;
    }
    if (d4 == 0 && isOnSegment(p1, p2, p4)) {
        return true;
    }
    return false;
}

bool MathUtils::rayCastingAlgorithm(QPointF point, const std::vector<QPointF>& polygon) {
    const size_t n = polygon.size();
    bool inside = false;
    for (size_t i = 0; i < n; ++i) {
        const QPointF a = polygon[i];
        const QPointF b = polygon[(i + 1) % n];
        if ((point.y() < a.y()) != (point.y() < b.y())) {
            const double x = (b.x() - a.x()) * (point.y() - a.y()) / (b.y() - a.y()) + a.x();
            if (point.x() < x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

bool MathUtils::isPointInCircle(QPointF point, double centerX, double centerY, double radius) {
    const double dx = centerX - point.x();
    const double dy = centerY - point.y();
    return dx * dx + dy * dy <= radius * radius;
}

glm::dmat4 MathUtils::absoluteToRelativeMatrix(const glm::dmat4& matrix, double width, double height) {
    if (!(width > 0) || !(height > 0)) {
        return glm::dmat4(1.0);
    }
    glm::dmat4 m = matrix;
    m[3][0] = matrix[3][0] / width;
    m[3][1] = matrix[3][1] / height;
    if (!std::isfinite(m[3][0]) || !std::isfinite(m[3][1])) {
        return glm::dmat4(1.0);
    }
    return m;
}

glm::dmat4 MathUtils::relativeToAbsoluteMatrix(const glm::dmat4& matrix, double width, double height) {
    glm::dmat4 m = matrix;
    m[3][0] = matrix[3][0] * width;
    m[3][1] = matrix[3][1] * height;
    return m;
}

glm::dmat4 MathUtils::getReverseMatrix(const glm::dmat4& matrix) {
    const double det = glm::determinant(matrix);
    if (det == 0.0 || !std::isfinite(det)) {
        WbLog::log(QStringLiteral("Matrix invert error: ") +
                   (det == 0.0 ? QStringLiteral("Matrix cannot be inverted (determinant is 0)")
                               : QStringLiteral("Matrix has non-finite entries")));
        return glm::dmat4(1.0);
    }
    return glm::inverse(matrix);
}

namespace {
// Exact powers of ten up to 10^18 (every one is a double without rounding).
constexpr double kPowersOfTen[19] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                     1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// The value as the shortest decimal text that reads back to it, cut after `digits` decimals and
// read again. A text that already has no more decimals gives the value itself.
double keepDecimalByText(int digits, double value) {
    // Fixed notation of any finite double fits: at most 309 integer digits or 324 decimals.
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    const char* end = written.ptr;
    const char* point = std::find(static_cast<const char*>(text), end, '.');
    if (point == end || end - point - 1 <= digits) return value;
    const char* cut = digits == 0 ? point : point + 1 + digits;
    double out = 0.0;
    (void)std::from_chars(text, cut, out, std::chars_format::fixed);
    return out;
}
}  // namespace

double MathUtils::keepDecimal(int digits, double value) {
    if (!std::isfinite(value)) {
        throw std::invalid_argument("keepDecimal: value is not finite");
    }
    digits = std::clamp(digits, 0, 18);
    // The decimals meant are those of the value as text (what a peer wrote, or a record read
    // back), not of its binary expansion: 0.1234 keeps its four decimals however often it is
    // saved, and so does a value that arithmetic moved a few units in the last place off it
    // (a relative translation multiplied by the canvas size and divided again).
    const double factor = kPowersOfTen[digits];
    const double scaled = value * factor;
    double out = value;
    // Below 2^47 units a unit is at least sixteen units in the last place, so a few of those are
    // told apart from a decimal (beyond, a record's value is written as its text is cut).
    if (std::fabs(scaled) < 140737488355328.0) {
        const double nearest = std::nearbyint(scaled) / factor;
        const double ulp = std::nextafter(std::fabs(value), HUGE_VAL) - std::fabs(value);
        const double whole = std::trunc(scaled);
        const double fraction = std::fabs(scaled - whole);
        // Rounding the value's text and the product moves the product by < 2.3e-16 of it.
        const double margin = std::fabs(scaled) * 1e-15;
        if (std::fabs(nearest - value) <= 4 * ulp) {
            out = nearest;
        } else if (fraction > margin && fraction < 1.0 - margin) {
            out = whole / factor;
        } else {
            out = keepDecimalByText(digits, value);
        }
    } else {
        out = keepDecimalByText(digits, value);
    }
    // Peers print a negative zero as "-0.0"; the 64-bit integer in between never has a sign.
    return out == 0.0 ? 0.0 : out;
}
