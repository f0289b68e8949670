/*
 * Paints a grid of square cells sized from the canvas width, then two arrowed axes over it. Each
 * draw works out the row count again from the size it is given. The stroke width is fixed at
 * construction from the size ratio, while the arrows read that ratio at every draw.
 */
#include "painter/custom_painter/coordinate_grid_drawable.h"

#include <QPainterPath>
#include <cmath>

#include "model/f_constants.h"

// Members are initialised in declaration order, so gridColor and strokeWidth must stay declared
// before the two paints that read them.
CoordinateGridDrawable::CoordinateGridDrawable()
    : AbsBgDrawable(DefaultBgColors::DarkBgColor(), DefaultBgColors::ForegroundColor()),
      gridColor(QColor::fromRgba(0x33000000)),
      strokeWidth(2 * sizeRatio()),
      gridPaint(strokePaint(gridColor, strokeWidth)),
      axisPaint(strokePaint(bgLineColor, strokeWidth)) {}

void CoordinateGridDrawable::setLineColor(const QColor& color) {
    bgLineColor = color;
    // The paint holds its own colour; without this the axes would keep the old one.
    axisPaint.color = color;
}

int CoordinateGridDrawable::getType() const { return WBBgType::coordinateGrid; }

void CoordinateGridDrawable::draw(QPainter& canvas, const QSizeF& size) {
    fillBackground(canvas, size);
    const double w = size.width();
    const double h = size.height();
    const double cell = w / columnCount;
    // The background is already filled here; without a positive cell there is no grid, and a ratio
    // that is not finite could not be cast to int.
    if (!(cell > 0) || !std::isfinite(h / cell)) return;
    // Rounded up so the squares reach the bottom: 920 by 510 gives cells of 20 and 26 rows, 520
    // high.
    rowCount = static_cast<int>(std::ceil(h / cell));
    const double x0 = (w - columnCount * cell) / 2;
    const double gridWidth = columnCount * cell;
    const double gridHeight = rowCount * cell;

    for (int i = 0; i < columnCount; ++i) {
        gridPaint.drawLine(canvas, QPointF(x0 + i * cell, 0), QPointF(x0 + i * cell, gridHeight));
    }
    for (int i = 0; i < rowCount; ++i) {
        gridPaint.drawLine(canvas, QPointF(x0, i * cell), QPointF(x0 + gridWidth, i * cell));
    }

    // The middle of the rows, not of the canvas: 260 in a grid 520 high on a canvas of 510. With
    // an odd row count the axis runs between two grid lines.
    const double axisY = gridHeight / 2;
    axisPaint.drawLine(canvas, QPointF(x0, axisY), QPointF(x0 + gridWidth, axisY));
    drawArrow(canvas, Axis::horizontal, x0 + gridWidth, axisY);
    const double axisX = x0 + (columnCount / 2) * cell;
    axisPaint.drawLine(canvas, QPointF(axisX, 0), QPointF(axisX, gridHeight));
    drawArrow(canvas, Axis::vertical, axisX, 0);
}

// The tip is at (x, y) and both strokes run back from it, so the horizontal arrow points right and
// the vertical one up.
void CoordinateGridDrawable::drawArrow(QPainter& canvas, Axis axis, double x, double y) const {
    const double a = 20 * sizeRatio();
    QPainterPath path;
    if (axis == Axis::horizontal) {
        path.moveTo(x, y);
        path.lineTo(x - a, y - a / 2);
        path.moveTo(x, y);
        path.lineTo(x - a, y + a / 2);
    } else {
        path.moveTo(x, y);
        path.lineTo(x - a / 2, y + a);
        path.moveTo(x, y);
        path.lineTo(x + a / 2, y + a);
    }
    axisPaint.drawPath(canvas, path);
}
