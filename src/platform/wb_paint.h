#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>

// One paint of the board's canvas: what to draw with (fill or stroke, colour, width, caps and
// joins, blend mode). Its draw calls paint the way the board's pictures expect, which is not
// Qt's default:
//   - caps and joins are always set (the canvas default is a flat cap and a miter join with limit
//     4; Qt's is a square cap and a bevel join);
//   - every path is filled with the non-zero (winding) rule (Qt's default is odd-even);
//   - a stroked sub-path of zero length is drawn as a dot (round cap) or a square (square cap);
//     Qt draws nothing for it. QPainterPath drops a lineTo to the current point, so such a
//     stroke (moveTo(p), lineTo(p)) is held as a sub-path of one point: every one-point sub-path
//     of a stroked path is drawn as a dot. Leave no stray moveTo in a path meant for stroking;
//   - a stroke width of 0 is a one-pixel hairline.
// The painter's pen, brush, composition mode and render hints are saved and restored around
// every call, so callers need no save/restore of their own for the paint.
struct WbPaint {
    enum class Style : int { Fill = 0, Stroke = 1 };

    Style style = Style::Fill;
    QColor color = QColor(Qt::black);
    // Stored as a 32-bit float, as the canvas does; sums against it compare in float.
    float strokeWidth = 0.0F;
    Qt::PenCapStyle strokeCap = Qt::FlatCap;
    Qt::PenJoinStyle strokeJoin = Qt::MiterJoin;
    double strokeMiterLimit = 4.0;
    QPainter::CompositionMode blendMode = QPainter::CompositionMode_SourceOver;
    bool isAntiAlias = true;
    // High quality image filtering (smooth scaling of pictures).
    bool highFilterQuality = false;

    [[nodiscard]] static WbPaint fill(const QColor& color);
    [[nodiscard]] static WbPaint stroke(const QColor& color, double width,
                                        Qt::PenCapStyle cap = Qt::RoundCap,
                                        Qt::PenJoinStyle join = Qt::RoundJoin);

    // Opacity 0..1 replaces the colour's alpha (the canvas's `color.withOpacity`).
    void setOpacity(double opacity);

    [[nodiscard]] QPen pen() const;
    [[nodiscard]] QBrush brush() const;

    // Sets pen, brush, composition mode and hints on the painter (no save/restore).
    void applyTo(QPainter& painter) const;

    void drawPath(QPainter& painter, const QPainterPath& path) const;
    void drawRect(QPainter& painter, const QRectF& rect) const;
    void drawRoundRect(QPainter& painter, const QRectF& rect, double rx, double ry) const;
    void drawCircle(QPainter& painter, const QPointF& center, double radius) const;
    void drawOval(QPainter& painter, const QRectF& rect) const;
    void drawLine(QPainter& painter, const QPointF& from, const QPointF& to) const;
    void drawImage(QPainter& painter, const QRectF& target, const QImage& image) const;

    // Clears `area` to transparent with the clear blend mode. Under a clip of several pieces only
    // the pieces are filled: filling the whole canvas through a clip of a few small pieces still
    // runs over every row of it (and on several threads for a large one).
    static void clear(QPainter& painter, const QRectF& area);

    // The same outline with the winding fill rule, in data of its own: Qt fills caches in a
    // path's shared data while it paints it, and the pieces of one paint draw the same graphic on
    // several threads at once.
    [[nodiscard]] static QPainterPath withWindingFill(const QPainterPath& path);
    // Start points of the sub-paths of `path` that have no extent (one point, or segments that
    // never leave it).
    [[nodiscard]] static QList<QPointF> zeroLengthSubpathPoints(const QPainterPath& path);

private:
    // An antialiased stroke at most a device pixel wide on this painter.
    [[nodiscard]] bool strokesThin(const QPainter& painter) const;
    // Fills the outline of `path` stroked with this paint, with the painter's state applied.
    void fillThinStroke(QPainter& painter, const QPainterPath& path) const;
    // When this paint strokes thin on the painter: fills the outline of the shape `addShape` adds
    // to a path, and true.
    template <class AddShape>
    bool fillIfThin(QPainter& painter, AddShape&& addShape) const;
};

// The same draw calls as free functions, for call sites that read better canvas-first.
namespace WbPainter {
void apply(QPainter& painter, const WbPaint& paint);
void drawPath(QPainter& painter, const QPainterPath& path, const WbPaint& paint);
void drawLine(QPainter& painter, QPointF a, QPointF b, const WbPaint& paint);
void drawRect(QPainter& painter, const QRectF& rect, const WbPaint& paint);
void drawRoundRect(QPainter& painter, const QRectF& rect, double rx, double ry, const WbPaint& paint);
void drawOval(QPainter& painter, const QRectF& rect, const WbPaint& paint);
void drawCircle(QPainter& painter, QPointF center, double radius, const WbPaint& paint);
}  // namespace WbPainter
