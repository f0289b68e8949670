#include "ui/f_draw_painter.h"

#include <cmath>

#include "platform/wb_paint.h"

void FDrawPainter::paint(QPainter& canvas, const QSizeF& size) {
    canvas.save();
    if (clip) {
        // A rectangle clips in logical units as they are; the pieces of a region are whole device
        // pixels only where the ratio is a whole number, so elsewhere their bounds clip instead.
        const double dpr = canvas.device() ? canvas.device()->devicePixelRatio() : 1.0;
        if (clip->rectCount() <= 1 || dpr != std::round(dpr)) {
            canvas.setClipRect(QRectF(clip->boundingRect()), Qt::IntersectClip);
        } else {
            canvas.setClipRegion(*clip, Qt::IntersectClip);
        }
    }
    WbPaint::clear(canvas, QRectF(QPointF(0, 0), size));
    if (routine) routine(canvas, size);
    canvas.restore();
}
