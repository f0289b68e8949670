/*
 * Builds a vertical stripes background, replacing its default background and line colours where
 * the record holds a readable value for them.
 */
#include "parser/page/bg/f_vertical_stripes_drawable_bg_loader.h"

#include "painter/custom_painter/vertical_stripes_drawable.h"
#include "parser/page/bg/bg_record.h"

FPageBgDrawablePtr FVerticalStripesDrawableBgLoader::load(const ordered_json& record) const {
    auto bg = std::make_shared<VerticalStripesDrawable>();
    if (const auto c = BgRecord::colorOf(record, "c")) bg->bgColor = *c;
    if (const auto lc = BgRecord::colorOf(record, "lc")) bg->setLineColor(*lc);
    return bg;
}
