/*
 * Once the size has area, the shared helper does the whole draw, clearing the layer before any
 * colour goes on.
 */
#include "painter/custom_painter/empty_bg_drawable.h"

#include "model/f_constants.h"

EmptyBgDrawable::EmptyBgDrawable() : AbsBgDrawable(DefaultBgColors::DarkBgColor(), QColor(0, 0, 0)) {}

int EmptyBgDrawable::getType() const { return WBBgType::empty; }

void EmptyBgDrawable::draw(QPainter& canvas, const QSizeF& size) {
    if (!rememberSize(cachedWidth, cachedHeight, size)) return;
    clearAndFill(canvas, size);
}
