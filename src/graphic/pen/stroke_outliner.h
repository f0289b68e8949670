#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QTransform>
#include <vector>

class CoverageRaster;

// Turns the centre line of a stroke (lines and cubic curves, the painter's user units) into the
// outline of the stroke with round caps and round joins, and hands it as straight edges in device
// pixels to a raster. Curves, caps and joins are flattened within `tolerance` device pixels, so the
// outline is built once and filled, instead of offsetting curves. A join between two nearly straight
// pieces is their miter point; a sharper one gets an arc outside and runs through the centre inside,
// so every piece of the outline winds the same way and the non-zero fill covers exactly the stroke.
// A sub-path of one point is a dot.
class StrokeOutliner {
public:
    // Device pixels: what the eye does not see on a stroke's edge.
    static constexpr double kTolerance = 0.1;

    // `toDevice` must be affine.
    StrokeOutliner(CoverageRaster& raster, const QTransform& toDevice, double width,
                   double tolerance = kTolerance);
    StrokeOutliner(const StrokeOutliner&) = delete;
    StrokeOutliner& operator=(const StrokeOutliner&) = delete;

    // Starts a sub-path (the last one is stroked first).
    void moveTo(QPointF p);
    void lineTo(QPointF p);
    void cubicTo(QPointF c1, QPointF c2, QPointF p);
    // Strokes the current sub-path, if any.
    void endSubpath();

    // Fills the contours of `path` (non-zero), curves flattened within `tolerance` device pixels.
    static void fillPath(CoverageRaster& raster, const QTransform& toDevice, const QPainterPath& path,
                         double tolerance = kTolerance);
    // The largest factor by which `t` stretches a length.
    [[nodiscard]] static double scaleOf(const QTransform& t);
    // The pieces a cubic is flattened into for a deviation of at most `tolerance` (same units).
    [[nodiscard]] static int cubicPieces(QPointF p0, QPointF c1, QPointF c2, QPointF p3, double tolerance);

private:
    void add(QPointF p);
    void edgeTo(QPointF p);
    void startAt(QPointF p);
    void outline();
    void paintDot(QPointF c);
    void join(QPointF p, QPointF d0, QPointF d1, double l0, double l1);
    void arc(std::vector<QPointF>& side, QPointF centre, QPointF from, double angle, double turn);

    CoverageRaster& raster;
    QTransform toDevice;
    double radius;
    double deviceRadius;
    double userTolerance;  // the tolerance in user units
    double tolerance;
    double arcStep;  // angle of one flattened piece of a round part
    int capPieces;
    double capCos, capSin;
    // The flattened centre line of the sub-path and the two sides of its outline, user units.
    std::vector<QPointF>& line;
    std::vector<QPointF>& left;
    std::vector<QPointF>& right;
};
