#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphic/f_auto_update_color_interface.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_type.h"
#include "graphic/pen/pen.h"
#include "graphic/pen/pen_point.h"
#include "graphic/pen/pen_point_list.h"
#include "graphic/pen/pen_type.h"
#include "platform/wb_paint.h"

// A freehand stroke (graphic type 1). Its stored pen points (relative units) are the truth: a paint
// replays them, piece by piece, through a pen of its own on the stack, so the stroke follows
// canvas-size changes, no path of the whole stroke outlives the paint (a path costs several times
// the points it comes from), and a paint changes nothing: bands of one canvas may paint the same
// stroke on several threads at once. `pen` is the live pen that a stroke being drawn feeds, made
// by the first live step and dropped when the stroke ends: a finished stroke keeps no pen.
class FGraphicTrace : public FGraphic, public FAutoUpdateColorInterface {
public:
    FGraphicTrace();
    ~FGraphicTrace() override;

    // Only while the stroke is drawn live (see livePen); none once it is finished or handed over whole.
    std::unique_ptr<Pen> pen;
    PenPointList points;
    // The size as the user chose it, before the size ratio; fixed once positive.
    double basePenSize = -1;
    int alpha = 255;

    // Points per piece when painting a long stroke.
    static constexpr qsizetype kPaintChunk = 256;

    [[nodiscard]] int getType() const override { return FGraphicType::typeTrace; }

    void setPen(PenType kind);
    [[nodiscard]] bool hasBezierPen() const { return bezier; }
    // The live pen of the chosen kind, made at the first call with the canvas size and the width of
    // the last setPenSize.
    Pen& livePen();
    // What the stroke is painted with: fill (fountain) or round-capped stroke (bezier) in the pen
    // colour, at paintWidth().
    [[nodiscard]] WbPaint paint() const;
    void setPenSize(double size);
    void setPenColor(const QColor& color);
    [[nodiscard]] QColor getPenColor() const;
    void setCanvasSize(int width, int height) override;

    void addPoint(const PenPoint& p);
    DirtyRect moveTo(const PenPoint& p);
    // Finishes the live stroke, to the pointer-up point when there is one.
    void end(const std::optional<PenPoint>& p);
    void setPointList(const PenPointList& list);
    void setPointList(const QList<PenPoint>& list) { setPointList(PenPointList(list)); }
    // The hit-test points become the points themselves (no baked transform).
    void setTransformedPointList();
    // Point i with the transform baked by the last transformEnd (relative units), for hit tests.
    [[nodiscard]] QPointF transformedPoint(qsizetype i) const;
    [[nodiscard]] std::vector<QPointF> transformedPointList() const;
    // The pen width a paint uses: the chosen size times the current size ratio.
    [[nodiscard]] double paintWidth() const;
    // The whole stroke as one path, drawer pixels, as a paint builds it.
    [[nodiscard]] QPainterPath strokePath() const;
    // The segments of the stroke whose boxes meet `area` (drawer pixels) and their neighbours, as a
    // paint clipped near `area` strokes them.
    [[nodiscard]] QPainterPath strokePathNear(const QRectF& area) const;
    // Heap bytes held by the stroke's points and paths.
    [[nodiscard]] std::size_t bytesHeld() const;

    void onDraw(QPainter& canvas) override;
    [[nodiscard]] DirtyRect getBound() const override;
    [[nodiscard]] bool intersect(QPointF a, QPointF b) const override;
    [[nodiscard]] bool intersectPath(const QPainterPath& lasso) const override;
    void transformEnd() override;
    [[nodiscard]] FGraphicPtr clone() const override;
    [[nodiscard]] ordered_json getProps() const override;
    void modify(const ordered_json& props) override;
    void release() override;

    [[nodiscard]] QRgb getGraphicColor() const override;
    void setGraphicColor(QRgb argb) override;

private:
    // Bakes transformMatrix for the hit tests.
    void transformPoints();
    [[nodiscard]] QPointF transformedPixel(qsizetype i) const;
    // Replays the points through a pen on the stack, `chunk` points per piece, handing each piece
    // (drawer pixels) to `piece`; the last piece holds the pen's end. With `cull`, the pieces hold
    // only the segments whose boxes meet it (the rest of the stroke cannot paint there).
    template <class Piece>
    void replayPieces(double width, qsizetype chunk, Piece&& piece, const QRectF* cull = nullptr) const;
    template <class Piece>
    void replayBezierCulled(const QRectF& cull, qsizetype chunk, Piece&& piece) const;
    // The bezier pen's centre line, segment by segment, to `sink` (moveTo, lineTo, cubicTo,
    // endSubpath, endChunk): the segments whose boxes meet `cull` and their neighbours (all without
    // it), a sub-path per run of kept segments and per `chunk` points.
    template <class Sink>
    void replayBezierSegments(const QRectF* cull, qsizetype chunk, Sink& sink) const;
    // Paints the stroke's outline with the coverage raster; false when the painter needs the
    // toolkit's own stroker (a hairline, a perspective or a scaled screen).
    bool paintOutline(QPainter& canvas, double width, const QColor& color) const;
    // The whole stroke's box, drawer pixels, from the cache when the points, width and scale are
    // those it was made with.
    [[nodiscard]] QRectF pathBox(double width) const;

    // Hit tests map the points through the matrix of the last transformEnd, at the canvas size it was
    // baked with: one matrix instead of a second copy of every point (held apart: most strokes are
    // never moved, and a matrix is 128 bytes), kept in `baked` below.
    struct Baked {
        glm::dmat4 matrix;
        QSizeF size;
    };
    // The box of the stroke's path, made on the GUI thread by bound queries (a full redraw asks for
    // every bound before its bands start), never by a paint.
    // The key is kept in floats: a scale or width that moves by less than a float's step keeps the
    // box, which is then off by far less than a pixel.
    struct BoxCache {
        QRectF box;
        float scaleWidth = 0;
        float scaleHeight = 0;
        float width = 0;
        std::int32_t count = -1;  // points replayed; -1: none
    };
    // Ordered so that the small members fill the room after `alpha` (a page holds many strokes).
    bool bezier = true;
    // Whether the cached box holds a box (the replay gave a piece).
    mutable bool boxAny = false;
    mutable BoxCache boxCache;
    std::unique_ptr<Baked> baked;
    QColor penColor = QColor(Qt::black);
    // The width the last setPenSize gave the live pen, drawer pixels.
    double livePenWidth = 0.0;
};

using FGraphicTracePtr = std::shared_ptr<FGraphicTrace>;
