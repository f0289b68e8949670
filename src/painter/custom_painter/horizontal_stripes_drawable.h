#pragma once

#include "painter/custom_painter/abs_bg_drawable.h"

// Eleven horizontal rules evenly spread over the canvas.
class HorizontalStripesDrawable : public AbsBgDrawable {
public:
    HorizontalStripesDrawable();

    void draw(QPainter& canvas, const QSizeF& size) override;
    [[nodiscard]] int getType() const override;
    void setLineColor(const QColor& color) override;

    double strokeWidth;
    WbPaint linePaint;
    double cachedWidth = -1;
    double cachedHeight = -1;

private:
    void drawLines(QPainter& canvas, const QSizeF& size) const;
};
