/*
 * Writes a coordinate grid's line and background colours as text; a null background or another
 * kind gives an empty object.
 */
#include "parser/page/bg/f_coordinate_grid_drawable_bg_saver.h"

#include "painter/custom_painter/coordinate_grid_drawable.h"
#include "parser/page/bg/bg_record.h"

ordered_json FCoordinateGridDrawableBgSaver::save(const FPageBgDrawablePtr& background) const {
    const auto bg = std::dynamic_pointer_cast<CoordinateGridDrawable>(background);
    if (!bg) return ordered_json::object();
    return ordered_json{{"lc", BgRecord::textOf(bg->getLineColor())}, {"c", BgRecord::textOf(bg->bgColor)}};
}
