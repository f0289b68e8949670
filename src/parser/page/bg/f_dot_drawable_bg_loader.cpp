/*
 * Builds a dot background from the record's colours, passing the dot colour through setLineColor
 * and keeping defaults for missing ones.
 */
#include "parser/page/bg/f_dot_drawable_bg_loader.h"

#include "painter/custom_painter/dot_drawable.h"
#include "parser/page/bg/bg_record.h"

FPageBgDrawablePtr FDotDrawableBgLoader::load(const ordered_json& record) const {
    auto bg = std::make_shared<DotDrawable>();
    if (const auto c = BgRecord::colorOf(record, "c")) bg->bgColor = *c;
    if (const auto dc = BgRecord::colorOf(record, "dc")) bg->setLineColor(*dc);
    return bg;
}
