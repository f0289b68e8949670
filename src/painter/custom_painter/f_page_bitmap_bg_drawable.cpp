/*
 * Paints an image scaled to fit whole and centred, over the background colour. With no image,
 * nothing is painted, not even the colour; that is also the state after unloading, which drops the
 * painter too.
 */
#include "painter/custom_painter/f_page_bitmap_bg_drawable.h"

#include <QPainter>
#include <algorithm>

void FPageBitmapBgDrawable::draw(QPainter& canvas, const QSizeF& size) {
    if (!image || image->isNull()) return;
    drawFitted(canvas, size, *image);
}

void FPageBitmapBgDrawable::drawFitted(QPainter& canvas, QSizeF size, const QImage& picture) const {
    // Measured in device-independent pixels: 200 pixels at a ratio of 2 count as 100.
    const double iw = picture.width() / picture.devicePixelRatio();
    const double ih = picture.height() / picture.devicePixelRatio();
    if (!(iw > 0) || !(ih > 0)) return;
    const double w = size.width();
    const double h = size.height();
    // The smaller ratio keeps the whole picture visible: 400 by 200 on a canvas of 800 by 600 is
    // doubled, leaving 100 above and below.
    const double scale = std::min(w / iw, h / ih);
    if (bgColor.alpha() != 0) canvas.fillRect(QRectF(0, 0, w, h), bgColor);
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.translate((w - iw * scale) / 2, (h - ih * scale) / 2);
    canvas.scale(scale, scale);
    canvas.drawImage(QRectF(0, 0, iw, ih), picture);
    canvas.restore();
}

void FPageBitmapBgDrawable::unload() {
    image.reset();
    painter = nullptr;
}

void FPageBitmapBgDrawable::setWhiteboardDrawable(DrawerMessageSink* whiteboardPainter) {
    painter = whiteboardPainter;
}
