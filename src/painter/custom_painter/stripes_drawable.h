#pragma once

#include "painter/custom_painter/abs_bg_drawable.h"

// Evenly spread rules over the canvas; the two stripe backgrounds differ only in their direction
// and count.
class StripesDrawable : public AbsBgDrawable {
public:
    StripesDrawable();

    void draw(QPainter& canvas, const QSizeF& size) override;
    void setLineColor(const QColor& color) override;

    double strokeWidth;
    WbPaint linePaint;
    double cachedWidth = -1;
    double cachedHeight = -1;

protected:
    virtual void drawLines(QPainter& canvas, const QSizeF& size) const = 0;
};
