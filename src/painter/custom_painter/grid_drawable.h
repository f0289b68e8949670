#pragma once

#include "painter/custom_painter/abs_bg_drawable.h"

// Square grid whose cell fits `columnCount` x `rowCount` cells into the canvas, from the top left.
class GridDrawable : public AbsBgDrawable {
public:
    GridDrawable();

    void draw(QPainter& canvas, const QSizeF& size) override;
    [[nodiscard]] int getType() const override;
    void setLineColor(const QColor& color) override;

    double strokeWidth;
    int columnCount;
    int rowCount;
    WbPaint linePaint;
    double cachedWidth = -1;
    double cachedHeight = -1;

protected:
    GridDrawable(int columns, int rows);

private:
    void drawGrid(QPainter& canvas, const QSizeF& size) const;
};
