/*
 * Paints a background of ruled staves whose lengths all scale with sizeRatio(). draw() goes on
 * only if rememberSize accepts the size, then fills the canvas and rules the staves over the fill.
 */
#include "painter/custom_painter/fourline_staff_drawable.h"

#include "model/f_constants.h"

FourLineStaffDrawable::FourLineStaffDrawable()
    : AbsBgDrawable(DefaultBgColors::LightBgColor(), DefaultBgColors::ForegroundColor()),
      strokeWidth(2 * sizeRatio()),
      sideMargin(60 * sizeRatio()),
      solidPaint(strokePaint(bgLineColor, strokeWidth)),
      dashPaint(strokePaint(bgLineColor, strokeWidth)) {}

void FourLineStaffDrawable::setLineColor(const QColor& color) {
    // Each paint carries its own colour from construction, so all three must change together or
    // the lines keep the old one.
    bgLineColor = color;
    solidPaint.color = color;
    dashPaint.color = color;
}

int FourLineStaffDrawable::getType() const { return WBBgType::fourLineStaff; }

void FourLineStaffDrawable::draw(QPainter& canvas, const QSizeF& size) {
    if (!rememberSize(cachedWidth, cachedHeight, size)) return;
    fillBackground(canvas, size);
    drawStaff(canvas, size);
}

void FourLineStaffDrawable::drawStaff(QPainter& canvas, const QSizeF& size) const {
    const double ratio = sizeRatio();
    const double w = size.width();
    const double topMargin = 100 * ratio;
    const double band = (size.height() - topMargin - topMargin) / 4;
    const double dash = 15 * ratio;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Lines sit at fifths of the band: with ratio 1 and height 1000 the band is 200,
            // giving 140, 180, 220, 260, then 340 for the next staff.
            const double y = topMargin + i * band + (j + 1) * band / 5;
            const QPointF from(sideMargin, y);
            const QPointF to(w - sideMargin, y);
            if (j == 0 || j == 3) {
                solidPaint.drawLine(canvas, from, to);
            } else {
                drawDashedLine(canvas, dashPaint, from, to, dash, dash);
            }
        }
    }
}
