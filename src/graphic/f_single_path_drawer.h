#pragma once

#include <QPainter>
#include <QPainterPath>

#include "platform/wb_paint.h"

class Pen;

// Draws one path with one paint. The path belongs to the owner (the trace's pen, or the eraser
// area) and is changed there in place, so the drawer only points at it.
class FSinglePathDrawer {
public:
    FSinglePathDrawer();

    WbPaint paint;
    // Not owned; none until the owner sets it. The owner outlives the drawer's use of it.
    const QPainterPath* path = nullptr;
    // The trace's pen, for the owner's bookkeeping only; drawing does not read it.
    Pen* pen = nullptr;

    void draw(QPainter& canvas) const;
    // Paints `piece` with this drawer's paint and no log lines: the trace paints its stroke piece by
    // piece, and measuring each piece's length only for a log line cost a walk of every curve.
    void drawPiece(QPainter& canvas, const QPainterPath& piece) const { paint.drawPath(canvas, piece); }
    // Logs "Path contains n points.", n being the sum over contours of floor(length / 10).
    static void printPathPoints(const QPainterPath& path);
};
