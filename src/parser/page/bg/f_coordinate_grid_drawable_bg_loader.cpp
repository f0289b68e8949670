/*
 * Builds a coordinate grid background, replacing its default background and line colours where the
 * record holds a readable value for them.
 */
#include "parser/page/bg/f_coordinate_grid_drawable_bg_loader.h"

#include "painter/custom_painter/coordinate_grid_drawable.h"
#include "parser/page/bg/bg_record.h"

FPageBgDrawablePtr FCoordinateGridDrawableBgLoader::load(const ordered_json& record) const {
    auto bg = std::make_shared<CoordinateGridDrawable>();
    if (const auto c = BgRecord::colorOf(record, "c")) bg->bgColor = *c;
    if (const auto lc = BgRecord::colorOf(record, "lc")) bg->setLineColor(*lc);
    return bg;
}
