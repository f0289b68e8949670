/*
 * Supplies the rules for the shared stripes draw: at width 2200 they fall at 100 to 2100, none on
 * an edge.
 */
#include "painter/custom_painter/vertical_stripes_drawable.h"

#include "model/f_constants.h"

int VerticalStripesDrawable::getType() const { return WBBgType::verticalStripes; }

void VerticalStripesDrawable::drawLines(QPainter& canvas, const QSizeF& size) const {
    for (int i = 1; i <= 21; ++i) {
        const double x = i * size.width() / 22;
        linePaint.drawLine(canvas, QPointF(x, 0), QPointF(x, size.height()));
    }
}
