/*
 * Writes a dot background's dot and background colours as text, or an empty object for null or
 * another kind.
 */
#include "parser/page/bg/f_dot_drawable_bg_saver.h"

#include "painter/custom_painter/dot_drawable.h"
#include "parser/page/bg/bg_record.h"

ordered_json FDotDrawableBgSaver::save(const FPageBgDrawablePtr& background) const {
    const auto bg = std::dynamic_pointer_cast<DotDrawable>(background);
    if (!bg) return ordered_json::object();
    return ordered_json{{"dc", BgRecord::textOf(bg->bgDotColor)}, {"c", BgRecord::textOf(bg->bgColor)}};
}
