/*
 * Supplies the fills, strokes and dashes that pattern backgrounds build their draw from. The two
 * fills differ on an infinite board: one paints the colour regardless, the other leaves the layer
 * transparent. Both restore the painter state they change, so a pattern can go on drawing with its
 * own mode and clip.
 */
#include "painter/custom_painter/abs_bg_drawable.h"

#include <QPainterPath>

#include "model/f_global_data_manager.h"
#include "platform/dashed_path.h"

AbsBgDrawable::AbsBgDrawable(const QColor& bg, const QColor& line) : bgColor(bg), bgLineColor(line) {}

QColor AbsBgDrawable::getLineColor() const { return bgLineColor; }

void AbsBgDrawable::setLineColor(const QColor& color) { bgLineColor = color; }

void AbsBgDrawable::fillBackground(QPainter& canvas, const QSizeF& size) const {
    canvas.save();
    // Source mode replaces the pixels instead of blending, so a half-transparent colour does not
    // build up over repeated draws.
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.fillRect(QRectF(QPointF(0, 0), size), bgColor);
    canvas.restore();
}

void AbsBgDrawable::clearAndFill(QPainter& canvas, const QSizeF& size) const {
    const QRectF area(QPointF(0, 0), size);
    canvas.save();
    canvas.setCompositionMode(QPainter::CompositionMode_Clear);
    canvas.fillRect(area, Qt::transparent);
    canvas.restore();
    // The clear above has already run, so an infinite board loses any earlier colour even though
    // nothing is filled.
    if (GlobalDataManager::instance().isInfinity) return;
    canvas.save();
    canvas.setClipRect(area);
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.fillRect(area, bgColor);
    canvas.restore();
}

WbPaint AbsBgDrawable::strokePaint(const QColor& color, double width) {
    return WbPaint::stroke(color, width, Qt::FlatCap, Qt::MiterJoin);
}

void AbsBgDrawable::drawDashedLine(QPainter& canvas, const WbPaint& paint, QPointF from, QPointF to,
                                   double dash, double gap) {
    QPainterPath line(from);
    line.lineTo(to);
    paint.drawPath(canvas, DashedPath::dashPath(line, dash, gap));
}

double AbsBgDrawable::sizeRatio() { return GlobalDataManager::instance().getSizeRadio(); }
