#pragma once

#include "painter/custom_painter/abs_bg_drawable.h"

// Six blocks of four handwriting lines on white, the inner two lines slightly indented.
class EnglishDrawable : public AbsBgDrawable {
public:
    EnglishDrawable();

    void draw(QPainter& canvas, const QSizeF& size) override;
    [[nodiscard]] int getType() const override;
    void setLineColor(const QColor& color) override;

    double strokeWidth;
    WbPaint linePaint;
    double topMarginRatio = 0.08;
    double sideMarginRatio = 0.05;
    double blockGapRatio = 0.03;
    double innerIndentRatio = 0.01;
    double blockShiftRatio = -0.02;
};
