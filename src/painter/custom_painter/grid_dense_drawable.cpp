/*
 * Fixes the cell counts of the grid and its type.
 */
#include "painter/custom_painter/grid_dense_drawable.h"

#include "model/f_constants.h"

GridDenseDrawable::GridDenseDrawable() : GridDrawable(24, 12) {}

int GridDenseDrawable::getType() const { return WBBgType::gridDense; }
