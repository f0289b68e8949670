/*
 * Writes an image background's URL and background colour, or an empty object when given null or
 * another kind of background.
 */
#include "parser/page/bg/f_page_path_bitmap_drawable_saver.h"

#include "painter/custom_painter/f_page_path_bitmap_drawable.h"
#include "parser/page/bg/bg_record.h"

ordered_json FPagePathBitmapDrawableSaver::save(const FPageBgDrawablePtr& background) const {
    const auto bg = std::dynamic_pointer_cast<FPagePathBitmapDrawable>(background);
    if (!bg) return ordered_json::object();
    return ordered_json{{"p", bg->imageUrl}, {"c", BgRecord::textOf(bg->bgColor)}};
}
