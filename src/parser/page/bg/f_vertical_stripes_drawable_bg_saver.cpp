/*
 * Writes a vertical stripes background's line and background colours as text; a null background or
 * another kind gives an empty object.
 */
#include "parser/page/bg/f_vertical_stripes_drawable_bg_saver.h"

#include "painter/custom_painter/vertical_stripes_drawable.h"
#include "parser/page/bg/bg_record.h"

ordered_json FVerticalStripesDrawableBgSaver::save(const FPageBgDrawablePtr& background) const {
    const auto bg = std::dynamic_pointer_cast<VerticalStripesDrawable>(background);
    if (!bg) return ordered_json::object();
    return ordered_json{{"lc", BgRecord::textOf(bg->getLineColor())}, {"c", BgRecord::textOf(bg->bgColor)}};
}
