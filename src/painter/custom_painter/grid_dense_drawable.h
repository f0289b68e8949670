#pragma once

#include "painter/custom_painter/grid_drawable.h"

// The square grid with smaller cells (24 x 12).
class GridDenseDrawable : public GridDrawable {
public:
    GridDenseDrawable();

    [[nodiscard]] int getType() const override;
};
