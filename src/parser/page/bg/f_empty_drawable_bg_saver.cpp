/*
 * Writes the single colour of an empty background as text, or an empty object for null or another
 * kind.
 */
#include "parser/page/bg/f_empty_drawable_bg_saver.h"

#include "painter/custom_painter/empty_bg_drawable.h"
#include "parser/page/bg/bg_record.h"

ordered_json FEmptyDrawableBgSaver::save(const FPageBgDrawablePtr& background) const {
    const auto bg = std::dynamic_pointer_cast<EmptyBgDrawable>(background);
    if (!bg) return ordered_json::object();
    return ordered_json{{"c", BgRecord::textOf(bg->bgColor)}};
}
