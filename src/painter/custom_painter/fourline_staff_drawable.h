#pragma once

#include "painter/custom_painter/abs_bg_drawable.h"

// Four staves of four lines; the middle two lines of each staff are dashed.
class FourLineStaffDrawable : public AbsBgDrawable {
public:
    FourLineStaffDrawable();

    void draw(QPainter& canvas, const QSizeF& size) override;
    [[nodiscard]] int getType() const override;
    void setLineColor(const QColor& color) override;

    double strokeWidth;
    double sideMargin;
    WbPaint solidPaint;
    WbPaint dashPaint;
    double cachedWidth = -1;
    double cachedHeight = -1;

private:
    void drawStaff(QPainter& canvas, const QSizeF& size) const;
};
