#pragma once

#include <QList>
#include <QPainter>
#include <memory>
#include <vector>

class FGraphic;

// Paints a list of graphics onto the image a painter is open on, in drawing order. A list of many
// graphics is painted in horizontal pieces on several threads: each piece copies its rows of the
// image (of the painter's clip rectangle, when it has one), paints every graphic whose bound meets
// it with the canvas's own transform and clipped to the piece (so the seams match a single-threaded
// paint pixel for pixel), and the rows are written back on the calling thread. The pieces are cut
// where they hold about the same work (the graphics' extents, not a number of rows), one per thread
// (a stroke is replayed in every piece it reaches, so more pieces cost more work: two per thread
// painted 10,000 strokes in 1.14 times one thread's instructions, one per thread in 1.06, in the
// same time on idle cores), and whichever thread is free takes the next, the calling thread included.
// Every graphic is prepared (bounds asked for, paths built) on the calling thread before the pieces
// start; after that a paint changes nothing, so no piece waits for another. A list holding a graphic
// whose paint is not read-only (a tool graphic) is painted on one thread. Nothing else may touch the
// graphics while the pieces run (the calling thread waits for them).
class BandedCanvasPainter {
public:
    using GraphicList = QList<std::shared_ptr<FGraphic>>;

    // Below this many graphics one thread is as fast as the pieces (measured on a loaded 8-core
    // machine: even at about 300 strokes of 30 points, twice as fast at 10,000).
    static constexpr int kMinGraphicsForBands = 300;
    // Device rows a piece chosen by `paint` holds at least: a stroke that reaches into a piece is
    // replayed there again, so thin pieces cost more than they balance.
    static constexpr int kMinBandRows = 24;

    // How `bands` 0 chooses: the fewest graphics painted in pieces, and the fewest rows of a piece.
    struct Choice {
        int minGraphics = kMinGraphicsForBands;
        int minRows = kMinBandRows;
    };

    // `bands` 0: pieces chosen for the list and the area (one thread for small lists or areas);
    // 1: one thread; more: that many pieces (at most one per row) on up to one thread each.
    // Name labels are left out (they are painted over every frame). Returns the pieces painted
    // (1 on one thread).
    static int paint(QPainter& canvas, const GraphicList& list, int bands = 0);
    static int paint(QPainter& canvas, const std::vector<FGraphic*>& list, int bands = 0);
    static int paint(QPainter& canvas, const std::vector<FGraphic*>& list, int bands, Choice choice);
    // The threads `paint` uses for `graphics` graphics when `bands` is 0 (1: one thread).
    [[nodiscard]] static int bandsFor(qsizetype graphics, int minGraphics = kMinGraphicsForBands);
};
