#include "painter/custom_painter/empty_bg_drawable.h"

#include "model/f_constants.h"

EmptyBgDrawable::EmptyBgDrawable() : AbsBgDrawable(DefaultBgColors::DarkBgColor(), QColor(0, 0, 0)) {}

int EmptyBgDrawable::getType() const { return WBBgType::empty; }

void EmptyBgDrawable::draw(QPainter& canvas, const QSizeF& size) {
    if (cachedWidth == -1 || cachedHeight == -1) {
        cachedWidth = static_cast<int>(size.width());
        cachedHeight = static_cast<int>(size.height());
    }
    if (cachedWidth == 0 || cachedHeight == 0) return;
    clearAndFill(canvas, size);
}
