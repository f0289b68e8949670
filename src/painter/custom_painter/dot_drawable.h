#pragma once

#include "painter/custom_painter/abs_bg_drawable.h"

// Dots every 15 canvas pixels on the dark colour; transparent on an infinite board.
class DotDrawable : public AbsBgDrawable {
public:
    DotDrawable();

    void draw(QPainter& canvas, const QSizeF& size) override;
    [[nodiscard]] int getType() const override;
    [[nodiscard]] QColor getLineColor() const override { return bgDotColor; }
    void setLineColor(const QColor& color) override { bgDotColor = color; }

    QColor bgDotColor;
    WbPaint fillPaint = WbPaint::fill(QColor(0, 0, 0));
    // The first size with area, in whole pixels (see AbsBgDrawable::rememberSize).
    int cachedWidth = -1;
    int cachedHeight = -1;

private:
    void drawBackground(QPainter& canvas, const QSizeF& size) const;
    void drawDots(QPainter& canvas, const QSizeF& size) const;
};
