#pragma once

#include "painter/custom_painter/abs_bg_drawable.h"

// Character-practice grid: a centred block of 5 rows of 11 squares, each with a dashed centre cross.
class TianzigeDrawable : public AbsBgDrawable {
public:
    TianzigeDrawable();

    void draw(QPainter& canvas, const QSizeF& size) override;
    [[nodiscard]] int getType() const override;
    void setLineColor(const QColor& color) override;

    double strokeWidth;
    int rowCount = 5;
    int columnCount = 11;
    WbPaint solidPaint;
    WbPaint dashPaint;
    double cachedWidth = -1;
    double cachedHeight = -1;

private:
    void _drawTianzige(QPainter& canvas, const QSizeF& size) const;
};
