/*
 * Fills the canvas and rules it with lines placed by ratios of its size, so the layout is worked
 * out anew on each draw and scales with the canvas. The stroke width does not follow: it is set at
 * construction from the size ratio.
 */
#include "painter/custom_painter/english_drawable.h"

#include "model/f_constants.h"

EnglishDrawable::EnglishDrawable()
    : AbsBgDrawable(QColor(255, 255, 255), QColor(0, 0, 0)),
      strokeWidth(3 * sizeRatio()),
      linePaint(strokePaint(bgLineColor, strokeWidth)) {}

void EnglishDrawable::setLineColor(const QColor& color) {
    bgLineColor = color;
    linePaint.color = color;
}

int EnglishDrawable::getType() const { return WBBgType::english; }

void EnglishDrawable::draw(QPainter& canvas, const QSizeF& size) {
    fillBackground(canvas, size);
    const double w = size.width();
    const double h = size.height();
    const double top = topMarginRatio * h;
    const double gap = blockGapRatio * h;
    // Two margins and the five gaps between blocks come off first: a height of 1000 loses 160 and
    // 150, leaving 690, or 115 a block.
    const double blockHeight = (h - 2 * top - 5 * gap) / 6;
    const double side = sideMarginRatio * w;
    const double indent = innerIndentRatio * (w - 2 * side);
    for (int i = 0; i < 6; ++i) {
        // The default shift is negative and moves every block up: at height 1000 the first starts
        // at 60, not 80.
        const double blockTop = top + i * (gap + blockHeight) + blockShiftRatio * h;
        for (int j = 0; j < 4; ++j) {
            const double y = blockTop + j * blockHeight / 3;
            // The outer lines meet the side strokes and close the box; the inner two stop short of
            // them.
            const double inset = (j == 0 || j == 3) ? 0 : indent;
            linePaint.drawLine(canvas, QPointF(side + inset, y), QPointF(w - side - inset, y));
        }
        linePaint.drawLine(canvas, QPointF(side, blockTop), QPointF(side, blockTop + blockHeight));
        linePaint.drawLine(canvas, QPointF(w - side, blockTop), QPointF(w - side, blockTop + blockHeight));
    }
}
