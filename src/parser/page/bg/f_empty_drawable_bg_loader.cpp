/*
 * Builds an empty background, whose default colour stays when the record has no readable "c"
 * value.
 */
#include "parser/page/bg/f_empty_drawable_bg_loader.h"

#include "painter/custom_painter/empty_bg_drawable.h"
#include "parser/page/bg/bg_record.h"

FPageBgDrawablePtr FEmptyDrawableBgLoader::load(const ordered_json& record) const {
    auto bg = std::make_shared<EmptyBgDrawable>();
    if (const auto c = BgRecord::colorOf(record, "c")) bg->bgColor = *c;
    return bg;
}
