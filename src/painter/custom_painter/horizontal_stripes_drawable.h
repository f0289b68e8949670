#pragma once

#include "painter/custom_painter/stripes_drawable.h"

// Eleven horizontal rules evenly spread over the canvas.
class HorizontalStripesDrawable : public StripesDrawable {
public:
    [[nodiscard]] int getType() const override;

protected:
    void drawLines(QPainter& canvas, const QSizeF& size) const override;
};
