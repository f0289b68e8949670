/*
 * Draws a centred block of squares with dashed crosses over a filled background. The cell size is
 * found in two passes, so that space left above and below also yields side margins.
 */
#include "painter/custom_painter/tianzige_drawable.h"

#include <algorithm>

#include "model/f_constants.h"

TianzigeDrawable::TianzigeDrawable()
    : AbsBgDrawable(DefaultBgColors::LightBgColor(), DefaultBgColors::ForegroundColor()),
      strokeWidth(2 * sizeRatio()),
      solidPaint(strokePaint(bgLineColor, strokeWidth)),
      dashPaint(strokePaint(bgLineColor, strokeWidth)) {}

void TianzigeDrawable::setLineColor(const QColor& color) {
    bgLineColor = color;
    solidPaint.color = color;
    dashPaint.color = color;
}

int TianzigeDrawable::getType() const { return WBBgType::tianzige; }

void TianzigeDrawable::draw(QPainter& canvas, const QSizeF& size) {
    if (!rememberSize(cachedWidth, cachedHeight, size)) return;
    fillBackground(canvas, size);
    _drawTianzige(canvas, size);
}

void TianzigeDrawable::_drawTianzige(QPainter& canvas, const QSizeF& size) const {
    const double w = size.width();
    const double h = size.height();
    const double s0 = std::min(w / columnCount, h / rowCount);
    // Worked case, 1100 x 720: s0 is 100, margin 110, side 66, so cell becomes min(968 / 11, 500 /
    // 5) = 88, with top 140 and left 66. When the height is the tighter direction, margin and side
    // are 0 and the block fills the height.
    const double margin = (h - rowCount * s0) / 2;
    const double side = 0.6 * margin;
    const double cell = std::min((w - 2 * side) / columnCount, (h - 2 * margin) / rowCount);
    // Also catches a tall canvas whose side margins exceed its width: 1100 x 2400 gives side 570
    // and a negative cell.
    if (!(cell > 0)) return;
    const double top = (h - rowCount * cell) / 2;
    const double left = (w - columnCount * cell) / 2;
    const double dash = 10 * sizeRatio();
    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < columnCount; ++j) {
            const QRectF square(left + j * cell, top + i * cell, cell, cell);
            solidPaint.drawRect(canvas, square);
            const QPointF c = square.center();
            drawDashedLine(canvas, dashPaint, QPointF(c.x(), square.top()), QPointF(c.x(), square.bottom()),
                           dash, dash);
            drawDashedLine(canvas, dashPaint, QPointF(square.left(), c.y()), QPointF(square.right(), c.y()),
                           dash, dash);
        }
    }
}
