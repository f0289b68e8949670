#include "ui/f_draw_painter.h"

void FDrawPainter::paint(QPainter& canvas, const QSizeF& size) {
    canvas.save();
    if (clip) canvas.setClipRect(*clip, Qt::IntersectClip);
    canvas.save();
    canvas.setCompositionMode(QPainter::CompositionMode_Clear);
    canvas.fillRect(QRectF(QPointF(0, 0), size), Qt::transparent);
    canvas.restore();
    if (routine) routine(canvas, size);
    canvas.restore();
}
