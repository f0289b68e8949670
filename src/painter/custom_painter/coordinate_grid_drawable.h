#pragma once

#include "painter/custom_painter/abs_bg_drawable.h"

// 46-column grid with arrowed axes through its middle; the last row may run past the bottom edge.
class CoordinateGridDrawable : public AbsBgDrawable {
public:
    CoordinateGridDrawable();

    void draw(QPainter& canvas, const QSizeF& size) override;
    [[nodiscard]] int getType() const override;
    // The axes only: the grid lines keep gridColor.
    void setLineColor(const QColor& color) override;

    QColor gridColor;
    double strokeWidth;
    int columnCount = 46;
    int rowCount = 0;
    WbPaint gridPaint;
    WbPaint axisPaint;

private:
    enum class Axis { horizontal, vertical };
    void drawArrow(QPainter& canvas, Axis axis, double x, double y) const;
};
