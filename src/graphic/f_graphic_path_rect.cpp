/*
 * Paints the pending eraser rectangles and then empties the list, so the area to repaint must be
 * read from getBound before the paint; afterwards it is zero.
 */
#include "graphic/f_graphic_path_rect.h"

FGraphicPathRect::FGraphicPathRect() {
    rectPaint.style = WbPaint::Style::Fill;
    rectPaint.color = QColor::fromRgba(0x00000000);
    rectPaint.blendMode = QPainter::CompositionMode_DestinationOver;
    rectPaint.highFilterQuality = true;
    path.setFillRule(Qt::WindingFill);
    // The drawer points into this very object, so a member-wise copy would still draw the source's
    // path.
    singlePathDrawer.path = &path;
}

void FGraphicPathRect::onDraw(QPainter& canvas) {
    for (const QRectF& r : rects) rectPaint.drawRect(canvas, r);
    rects.clear();
}

DirtyRect FGraphicPathRect::getBound() const {
    if (rects.isEmpty()) return {};
    DirtyRect u = DirtyRect::fromRect(rects.first());
    for (qsizetype i = 1; i < rects.size(); ++i) u = u.united(DirtyRect::fromRect(rects[i]));
    return u;
}
