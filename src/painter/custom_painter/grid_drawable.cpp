/*
 * Rules a grid of square cells over a filled background, anchored at the top left. The
 * constructor's counts set only the cell size; drawGrid rules as many lines as the canvas then
 * holds.
 */
#include "painter/custom_painter/grid_drawable.h"

#include <algorithm>
#include <cmath>

#include "model/f_constants.h"

GridDrawable::GridDrawable() : GridDrawable(18, 8) {}

GridDrawable::GridDrawable(int columns, int rows)
    : AbsBgDrawable(DefaultBgColors::LightBgColor(), DefaultBgColors::ForegroundColor()),
      strokeWidth(2 * sizeRatio()),
      columnCount(columns),
      rowCount(rows),
      linePaint(strokePaint(bgLineColor, strokeWidth)) {}

void GridDrawable::setLineColor(const QColor& color) {
    bgLineColor = color;
    linePaint.color = color;
}

int GridDrawable::getType() const { return WBBgType::grid; }

void GridDrawable::draw(QPainter& canvas, const QSizeF& size) {
    if (!rememberSize(cachedWidth, cachedHeight, size)) return;
    fillBackground(canvas, size);
    drawGrid(canvas, size);
}

void GridDrawable::drawGrid(QPainter& canvas, const QSizeF& size) const {
    const double w = size.width();
    const double h = size.height();
    // The tighter direction decides: 18 x 8 on 1800 x 900 gives min(100, 112.5) = 100, hence 9
    // rows, not 8.
    const double cell = std::min(w / columnCount, h / rowCount);
    // An empty canvas stops here, before the divisions by cell.
    if (!(cell > 0)) return;
    // The small addend keeps the last line when rounding leaves the quotient just below a whole
    // number.
    const int columns = static_cast<int>(std::floor(w / cell + 1e-9));
    for (int i = 0; i <= columns; ++i) linePaint.drawLine(canvas, QPointF(i * cell, 0), QPointF(i * cell, h));
    const int rows = static_cast<int>(std::floor(h / cell + 1e-9));
    for (int i = 0; i <= rows; ++i) linePaint.drawLine(canvas, QPointF(0, i * cell), QPointF(w, i * cell));
}
