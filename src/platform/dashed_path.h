#pragma once

#include <QList>
#include <QPainterPath>
#include <QPolygonF>

// Path metrics for dashed outlines: the length of each contour and the cutting of a path into
// alternating drawn and skipped pieces. Curves are measured on their flattened polygon.
namespace DashedPath {

// The length of every contour (sub-path) of `path`, in order.
[[nodiscard]] QList<double> contourLengths(const QPainterPath& path);

// The piece of a contour polygon from distance `from` to distance `to` along it, as an open
// polyline starting with a move; empty when the range holds nothing.
[[nodiscard]] QPainterPath extractPiece(const QPolygonF& contour, double from, double to);

// Cuts each contour into pieces of `dashLength`, `gapLength`, `dashLength`, ... starting with a
// drawn piece at the contour's start; the drawn pieces form the result, one sub-path each.
// A dash or gap length that is 0 or less (or not finite) gives an empty path: the cut would
// never advance.
[[nodiscard]] QPainterPath dashPath(const QPainterPath& path, double dashLength, double gapLength);

}  // namespace DashedPath
