#include "painter/custom_painter/vertical_stripes_drawable.h"

#include "model/f_constants.h"

VerticalStripesDrawable::VerticalStripesDrawable()
    : AbsBgDrawable(DefaultBgColors::LightBgColor(), DefaultBgColors::ForegroundColor()),
      strokeWidth(2 * sizeRatio()),
      linePaint(strokePaint(bgLineColor, strokeWidth)) {}

void VerticalStripesDrawable::setLineColor(const QColor& color) {
    bgLineColor = color;
    linePaint.color = color;
}

int VerticalStripesDrawable::getType() const { return WBBgType::verticalStripes; }

void VerticalStripesDrawable::draw(QPainter& canvas, const QSizeF& size) {
    if (cachedWidth == -1 || cachedHeight == -1) {
        cachedWidth = size.width();
        cachedHeight = size.height();
    }
    if (cachedWidth == 0 || cachedHeight == 0) return;
    fillBackground(canvas, size);
    drawLines(canvas, size);
}

void VerticalStripesDrawable::drawLines(QPainter& canvas, const QSizeF& size) const {
    for (int i = 1; i <= 21; ++i) {
        const double x = i * size.width() / 22;
        linePaint.drawLine(canvas, QPointF(x, 0), QPointF(x, size.height()));
    }
}
