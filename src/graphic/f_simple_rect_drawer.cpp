/*
 * Sets up an antialiased fill once, then reuses it for every rectangle drawn.
 */
#include "graphic/f_simple_rect_drawer.h"

FSimpleRectDrawer::FSimpleRectDrawer() {
    paint.style = WbPaint::Style::Fill;
    paint.isAntiAlias = true;
}

void FSimpleRectDrawer::draw(QPainter& canvas) const {
    if (!rect) return;
    paint.drawRoundRect(canvas, *rect, 8, 8);
}
