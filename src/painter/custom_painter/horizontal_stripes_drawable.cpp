#include "painter/custom_painter/horizontal_stripes_drawable.h"

#include "model/f_constants.h"

HorizontalStripesDrawable::HorizontalStripesDrawable()
    : AbsBgDrawable(DefaultBgColors::LightBgColor(), DefaultBgColors::ForegroundColor()),
      strokeWidth(2 * sizeRatio()),
      linePaint(strokePaint(bgLineColor, strokeWidth)) {}

void HorizontalStripesDrawable::setLineColor(const QColor& color) {
    bgLineColor = color;
    linePaint.color = color;
}

int HorizontalStripesDrawable::getType() const { return WBBgType::horizontalStripes; }

void HorizontalStripesDrawable::draw(QPainter& canvas, const QSizeF& size) {
    if (cachedWidth == -1 || cachedHeight == -1) {
        cachedWidth = size.width();
        cachedHeight = size.height();
    }
    if (cachedWidth == 0 || cachedHeight == 0) return;
    fillBackground(canvas, size);
    drawLines(canvas, size);
}

void HorizontalStripesDrawable::drawLines(QPainter& canvas, const QSizeF& size) const {
    for (int i = 1; i <= 11; ++i) {
        const double y = i * size.height() / 12;
        linePaint.drawLine(canvas, QPointF(0, y), QPointF(size.width(), y));
    }
}
