#pragma once

#include <QPointF>
#include <optional>

// Two points in drawer pixels, with the crossing tests of the fountain pen.
class Line {
public:
    Line() = default;
    Line(QPointF start, QPointF end) : startPoint(start), endPoint(end) {}

    QPointF startPoint;
    QPointF endPoint;

    // Where the two infinite lines cross; none when they are parallel.
    [[nodiscard]] std::optional<QPointF> getCrossPoint(const Line& other) const;
    // The crossing, kept only when it lies strictly between this line's end points.
    [[nodiscard]] std::optional<QPointF> getCrossOnLine(const Line& other) const;
};
