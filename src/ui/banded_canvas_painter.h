#pragma once

#include <QList>
#include <QPainter>
#include <memory>

class FGraphic;

// Paints a list of graphics onto the image a painter is open on, in drawing order. A list of many
// graphics is painted in horizontal bands on worker threads: each band copies its rows of the
// image, paints every graphic whose bound meets it with the canvas's own transform (so the seams
// match a single-threaded paint pixel for pixel), and the rows are written back on the calling
// thread. Bounds are asked for before the bands start, so caches a paint needs are made on the
// calling thread; a stroke's paint is read-only and runs in several bands at once, other graphics
// paint one at a time. Nothing else may touch the graphics while the bands run (the calling
// thread waits for them).
class BandedCanvasPainter {
public:
    using GraphicList = QList<std::shared_ptr<FGraphic>>;

    // Below this many graphics one thread is faster than starting the bands.
    static constexpr int kMinGraphicsForBands = 200;

    // `bands` 0: one per ideal thread, single-threaded for small lists; 1: single-threaded.
    // Name labels are left out (they are painted over every frame).
    static void paint(QPainter& canvas, const GraphicList& list, int bands = 0);
    // The number of bands `paint` uses for `graphics` graphics when `bands` is 0.
    [[nodiscard]] static int bandsFor(qsizetype graphics);
};
