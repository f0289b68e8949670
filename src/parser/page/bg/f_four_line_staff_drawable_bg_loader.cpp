/*
 * Builds a four-line staff background, replacing its default background and line colours where the
 * record holds a readable value for them.
 */
#include "parser/page/bg/f_four_line_staff_drawable_bg_loader.h"

#include "painter/custom_painter/fourline_staff_drawable.h"
#include "parser/page/bg/bg_record.h"

FPageBgDrawablePtr FFourLineStaffDrawableBgLoader::load(const ordered_json& record) const {
    auto bg = std::make_shared<FourLineStaffDrawable>();
    if (const auto c = BgRecord::colorOf(record, "c")) bg->bgColor = *c;
    if (const auto lc = BgRecord::colorOf(record, "lc")) bg->setLineColor(*lc);
    return bg;
}
