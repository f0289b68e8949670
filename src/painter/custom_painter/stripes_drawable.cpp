#include "painter/custom_painter/stripes_drawable.h"

#include "model/f_constants.h"

StripesDrawable::StripesDrawable()
    : AbsBgDrawable(DefaultBgColors::LightBgColor(), DefaultBgColors::ForegroundColor()),
      strokeWidth(2 * sizeRatio()),
      linePaint(strokePaint(bgLineColor, strokeWidth)) {}

void StripesDrawable::setLineColor(const QColor& color) {
    bgLineColor = color;
    linePaint.color = color;
}

void StripesDrawable::draw(QPainter& canvas, const QSizeF& size) {
    if (cachedWidth == -1 || cachedHeight == -1) {
        cachedWidth = size.width();
        cachedHeight = size.height();
    }
    if (cachedWidth == 0 || cachedHeight == 0) return;
    fillBackground(canvas, size);
    drawLines(canvas, size);
}
