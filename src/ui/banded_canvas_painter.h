#pragma once

#include <QList>
#include <QPainter>
#include <memory>
#include <vector>

class FGraphic;

// Paints a list of graphics onto the image a painter is open on, in drawing order. A list of many
// graphics is painted in horizontal bands on worker threads: each band copies its rows of the
// image (of the painter's clip rectangle, when it has one), paints every graphic whose bound meets
// it with the canvas's own transform and clipped to the band (so the seams match a single-threaded
// paint pixel for pixel), and the rows are written back on the calling thread. Bounds are asked
// for before the bands start, so caches a paint needs are made on the calling thread. A stroke's
// paint is read-only and runs in several bands at once; other graphics still rebuild their paths
// in their paint, so they paint one at a time, in every band. Nothing else may touch the graphics
// while the bands run (the calling thread waits for them).
class BandedCanvasPainter {
public:
    using GraphicList = QList<std::shared_ptr<FGraphic>>;

    // Below this many graphics one thread is as fast as the bands (measured on a loaded 8-core
    // machine: even at about 300 strokes of 30 points, twice as fast at 10,000).
    static constexpr int kMinGraphicsForBands = 300;
    // Device rows a band chosen by `paint` holds at least.
    static constexpr int kMinBandRows = 64;

    // `bands` 0: one per ideal thread, single-threaded for small lists or areas; 1: single-threaded;
    // more: that many bands (at most one per row).
    // Name labels are left out (they are painted over every frame).
    static void paint(QPainter& canvas, const GraphicList& list, int bands = 0);
    static void paint(QPainter& canvas, const std::vector<FGraphic*>& list, int bands = 0);
    // The number of bands `paint` uses for `graphics` graphics when `bands` is 0.
    [[nodiscard]] static int bandsFor(qsizetype graphics);
};
