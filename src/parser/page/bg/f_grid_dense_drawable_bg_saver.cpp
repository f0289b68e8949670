/*
 * Writes a dense grid's line and background colours as text; a null background or another kind
 * gives an empty object.
 */
#include "parser/page/bg/f_grid_dense_drawable_bg_saver.h"

#include "painter/custom_painter/grid_dense_drawable.h"
#include "parser/page/bg/bg_record.h"

ordered_json FGridDenseDrawableBgSaver::save(const FPageBgDrawablePtr& background) const {
    const auto bg = std::dynamic_pointer_cast<GridDenseDrawable>(background);
    if (!bg) return ordered_json::object();
    return ordered_json{{"lc", BgRecord::textOf(bg->getLineColor())}, {"c", BgRecord::textOf(bg->bgColor)}};
}
