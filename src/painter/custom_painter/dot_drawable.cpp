/*
 * Prepares the layer and then lays a lattice of dots over it, once the size has area. The
 * remembered size does not place the dots; they follow the size passed to each draw.
 */
#include "painter/custom_painter/dot_drawable.h"

#include "model/f_constants.h"
#include "model/f_global_data_manager.h"

DotDrawable::DotDrawable()
    : AbsBgDrawable(DefaultBgColors::DarkBgColor(), DefaultBgColors::DotColor()),
      bgDotColor(DefaultBgColors::DotColor()) {}

int DotDrawable::getType() const { return WBBgType::dot; }

void DotDrawable::draw(QPainter& canvas, const QSizeF& size) {
    if (!rememberSize(cachedWidth, cachedHeight, size)) return;
    drawBackground(canvas, size);
    drawDots(canvas, size);
}

void DotDrawable::drawBackground(QPainter& canvas, const QSizeF& size) const { clearAndFill(canvas, size); }

void DotDrawable::drawDots(QPainter& canvas, const QSizeF& size) const {
    if (GlobalDataManager::instance().isInfinity) return;
    // A copy, since this method is const; a changed dot colour takes effect at the next draw.
    WbPaint paint = fillPaint;
    paint.color = bgDotColor;
    // Starting at half a step centres each dot in its 15-pixel square: a width of 40 gives dots at
    // 7.5, 22.5 and 37.5.
    for (double y = 7.5; y < size.height(); y += 15) {
        for (double x = 7.5; x < size.width(); x += 15) paint.drawCircle(canvas, QPointF(x, y), 1.0);
    }
}
