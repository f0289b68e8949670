/*
 * Keeps the rectangle twice, for bounds and for painting; setRect writes both together.
 */
#include "graphic/f_graphic_round_rect.h"

void FGraphicRoundRect::setRect(const QRectF& r) {
    rect = r;
    rectDrawer.rect = r;
}

void FGraphicRoundRect::onDraw(QPainter& canvas) { rectDrawer.draw(canvas); }

DirtyRect FGraphicRoundRect::getBound() const { return rect ? DirtyRect::fromRect(*rect) : DirtyRect{}; }
