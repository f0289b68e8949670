/*
 * Builds an image background with an empty local path and the URL from "p", left empty unless it
 * is a string.
 */
#include "parser/page/bg/f_page_path_bitmap_drawable_loader.h"

#include "model/f_constants.h"
#include "painter/custom_painter/f_page_path_bitmap_drawable.h"
#include "parser/page/bg/bg_record.h"

FPageBgDrawablePtr FPagePathBitmapDrawableLoader::load(const ordered_json& record) const {
    auto bg = std::make_shared<FPagePathBitmapDrawable>();
    bg->localPath = QString();
    bg->imageUrl = QString();
    bg->isUnloaded = false;
    if (const auto* p = record.is_object() ? &record : nullptr; p && p->contains("p") && (*p)["p"].is_string()) {
        bg->imageUrl = (*p)["p"].get<QString>();
    }
    // A missing colour is replaced by DarkBgColor() here, not left to the drawable's own default.
    bg->bgColor = BgRecord::colorOf(record, "c").value_or(DefaultBgColors::DarkBgColor());
    return bg;
}
