/*
 * Cuts paths by distance along their flattened sub-path polygons. The dashing entry point filters
 * out contours with no usable length, then either copies a contour whole or walks its segments,
 * appending to one shared output path. Extracting a single piece uses the same kind of walk, with
 * a running distance that starts at 0 on each contour.
 */
#include "platform/dashed_path.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace DashedPath {

namespace {

// More pieces than this on one contour are far below a pixel each; the contour is then drawn
// whole instead of spinning through millions of cuts.
constexpr double kMaxPiecesPerContour = 200000.0;

double polygonLength(const QPolygonF& polygon) {
    double length = 0.0;
    for (qsizetype i = 1; i < polygon.size(); ++i) length += QLineF(polygon[i - 1], polygon[i]).length();
    return length;
}

void addWholeContour(QPainterPath& out, const QPolygonF& contour) {
    out.moveTo(contour.first());
    for (qsizetype i = 1; i < contour.size(); ++i) out.lineTo(contour[i]);
}

// One pass over the contour's segments, cutting at every piece boundary.
void dashContour(QPainterPath& out, const QPolygonF& contour, double length, double dash, double gap) {
    double pieceEnd = std::min(dash, length);
    bool drawing = true;  // every contour starts with a dash
    out.moveTo(contour.first());
    double walked = 0.0;
    for (qsizetype s = 1; s < contour.size(); ++s) {
        const QLineF segment(contour[s - 1], contour[s]);
        const double segLen = segment.length();
        const double segStart = walked;
        const double segEnd = walked + segLen;
        walked = segEnd;
        // A segment can hold several boundaries, or none. On a 10-long line with dash 4 and gap 2,
        // the cut at 4 ends a dash, the one at 6 starts the next, and the boundary capped at 10
        // stops the loop, leaving the last dash to the line after it.
        while (pieceEnd <= segEnd && pieceEnd < length) {
            // A zero-length segment would divide by zero, so its end point is taken.
            const double t = segLen > 0.0 ? std::clamp((pieceEnd - segStart) / segLen, 0.0, 1.0) : 1.0;
            const QPointF at = segment.pointAt(t);
            if (drawing) {
                out.lineTo(at);
            } else {
                out.moveTo(at);
            }
            drawing = !drawing;
            const double next = pieceEnd + (drawing ? dash : gap);
            if (!(next > pieceEnd)) return;  // no progress possible in doubles
            pieceEnd = std::min(next, length);
        }
        // A dash running past a corner keeps the vertex, so it bends with the contour instead of
        // cutting across.
        if (drawing) out.lineTo(segment.p2());
    }
}

}  // namespace

QList<double> contourLengths(const QPainterPath& path) {
    QList<double> lengths;
    const QList<QPolygonF> contours = path.toSubpathPolygons();
    lengths.reserve(contours.size());
    for (const QPolygonF& contour : contours) lengths.append(polygonLength(contour));
    return lengths;
}

QPainterPath extractPiece(const QPolygonF& contour, double from, double to) {
    QPainterPath piece;
    if (!(to > from) || contour.size() < 2) return piece;
    double walked = 0.0;
    bool started = false;
    for (qsizetype i = 1; i < contour.size(); ++i) {
        const QLineF segment(contour[i - 1], contour[i]);
        const double len = segment.length();
        const double segStart = walked;
        const double segEnd = walked + len;
        walked = segEnd;
        // Skipping zero-length segments also keeps the divisions by len below valid.
        if (segEnd < from || len <= 0.0) continue;
        if (!started) {
            // The clamp makes a negative start begin at the contour's first point. A range of 3 to
            // 12 over two 10-long segments moves to 3, draws to the corner at 10 and ends at 12;
            // an end beyond the contour stops at its last point.
            piece.moveTo(segment.pointAt(std::clamp((from - segStart) / len, 0.0, 1.0)));
            started = true;
        }
        if (segEnd >= to) {
            piece.lineTo(segment.pointAt(std::clamp((to - segStart) / len, 0.0, 1.0)));
            break;
        }
        piece.lineTo(segment.p2());
    }
    return piece;
}

QPainterPath dashPath(const QPainterPath& path, double dashLength, double gapLength) {
    QPainterPath dashes;
    if (!std::isfinite(dashLength) || !std::isfinite(gapLength) || dashLength <= 0.0 || gapLength <= 0.0) {
        return dashes;
    }
    const QList<QPolygonF> contours = path.toSubpathPolygons();
    for (const QPolygonF& contour : contours) {
        if (contour.size() < 2) continue;
        const double length = polygonLength(contour);
        // Written as a negation so that a NaN length is skipped too.
        if (!(length > 0.0) || !std::isfinite(length)) continue;
        // Dividing by the shorter of the two lengths estimates the piece count from above.
        if (length / std::min(dashLength, gapLength) > kMaxPiecesPerContour) {
            addWholeContour(dashes, contour);
            continue;
        }
        dashContour(dashes, contour, length, dashLength, gapLength);
    }
    return dashes;
}

}  // namespace DashedPath
