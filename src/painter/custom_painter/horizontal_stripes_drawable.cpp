/*
 * Supplies the rules for the shared stripes draw: at height 1200 they fall at 100 to 1100, none on
 * an edge.
 */
#include "painter/custom_painter/horizontal_stripes_drawable.h"

#include "model/f_constants.h"

int HorizontalStripesDrawable::getType() const { return WBBgType::horizontalStripes; }

void HorizontalStripesDrawable::drawLines(QPainter& canvas, const QSizeF& size) const {
    for (int i = 1; i <= 11; ++i) {
        const double y = i * size.height() / 12;
        linePaint.drawLine(canvas, QPointF(0, y), QPointF(size.width(), y));
    }
}
