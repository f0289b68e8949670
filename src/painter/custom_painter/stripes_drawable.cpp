/*
 * Shared frame of the striped backgrounds: draw() checks the size, fills, then calls the
 * subclass's drawLines.
 */
#include "painter/custom_painter/stripes_drawable.h"

#include "model/f_constants.h"

StripesDrawable::StripesDrawable()
    : AbsBgDrawable(DefaultBgColors::LightBgColor(), DefaultBgColors::ForegroundColor()),
      strokeWidth(2 * sizeRatio()),
      linePaint(strokePaint(bgLineColor, strokeWidth)) {}

void StripesDrawable::setLineColor(const QColor& color) {
    bgLineColor = color;
    // linePaint holds its own colour, which drawLines uses, so bgLineColor alone would not
    // recolour the rules.
    linePaint.color = color;
}

void StripesDrawable::draw(QPainter& canvas, const QSizeF& size) {
    if (!rememberSize(cachedWidth, cachedHeight, size)) return;
    fillBackground(canvas, size);
    drawLines(canvas, size);
}
