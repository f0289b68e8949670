#pragma once

#include "painter/custom_painter/abs_bg_drawable.h"

// Plain background colour; transparent on an infinite board.
class EmptyBgDrawable : public AbsBgDrawable {
public:
    EmptyBgDrawable();

    void draw(QPainter& canvas, const QSizeF& size) override;
    [[nodiscard]] int getType() const override;

    WbPaint fillPaint = WbPaint::fill(QColor(0, 0, 0));
    int cachedWidth = -1;
    int cachedHeight = -1;
};
