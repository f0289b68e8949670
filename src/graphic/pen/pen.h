#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <optional>

#include "graphic/pen/pen_point.h"
#include "platform/dirty_rect.h"

// Turns the samples of a freehand stroke into a drawable path in drawer pixels. Points come in
// relative units of the canvas and are scaled with the canvas size of the stroke's whiteboard
// (curWidth x curHeight).
class Pen {
public:
    Pen();
    virtual ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

    // Every piece the fountain pen builds while `keepPieces`; drawing never reads it. A repaint's
    // replay turns it off: a million pieces would hold a million paths.
    bool keepPieces = true;
    QList<QPainterPath> lastToDrawPaths;
    // Pieces wholly outside this box are left out of `path` (a clipped repaint needs no more).
    std::optional<QRectF> cullRect;
    QList<QPainterPath> secondToDrawPaths;
    // The whole stroke, drawer pixels, non-zero fill rule.
    QPainterPath path;
    int curWidth = 0;
    int curHeight = 0;
    // Stroke width in drawer pixels (the trace's size times the size ratio).
    double penWidth = 0.0;

    // Each answers the area it changed, drawer pixels.
    virtual DirtyRect moveTo(const PenPoint& p) = 0;
    virtual DirtyRect lineTo(const PenPoint& p) = 0;
    virtual void end() = 0;
    virtual void endWithPoint(const PenPoint& p) = 0;

    // Starts a new `path` that continues the stroke where the pen is, so a long stroke can be
    // painted piece by piece: each piece is stroked or filled on its own, which keeps Qt's
    // rasterizer linear in the stroke's length.
    virtual void startChunk() { resetPath(); }

    void setCanvasSize(int w, int h);
    void clearLastToDrawPaths();
    // An empty path with the non-zero fill rule.
    void resetPath();

    // Relative units to drawer pixels with this stroke's canvas size.
    [[nodiscard]] QPointF toPixel(QPointF relative) const;
};
