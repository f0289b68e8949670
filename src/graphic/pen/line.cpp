/*
 * Finds the crossing of two lines with cross products, then tells by a dot product whether it
 * falls inside the first one's segment.
 */
#include "graphic/pen/line.h"

std::optional<QPointF> Line::getCrossPoint(const Line& other) const {
    const QPointF p1 = startPoint;
    const QPointF q1 = other.startPoint;
    const QPointF dA = endPoint - startPoint;
    const QPointF dB = other.endPoint - other.startPoint;
    const double den = dA.y() * dB.x() - dA.x() * dB.y();
    if (den == 0.0) return std::nullopt;
    const double s = ((p1.x() - q1.x()) * dA.y() - (p1.y() - q1.y()) * dA.x()) / den;
    return q1 + s * dB;
}

std::optional<QPointF> Line::getCrossOnLine(const Line& other) const {
    const auto c = getCrossPoint(other);
    if (!c) return std::nullopt;
    const QPointF u = startPoint - *c;
    const QPointF v = endPoint - *c;
    // Seen from a crossing inside the segment the ends lie in opposite directions; at an end point
    // the product is 0.
    if (u.x() * v.x() + u.y() * v.y() < 0) return c;
    return std::nullopt;
}
