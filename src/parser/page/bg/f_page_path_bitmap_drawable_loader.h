#pragma once

#include "parser/page/f_page_bg_loader.h"

// A FPagePathBitmapDrawable from "p" image URL (never the local file), "c" background colour.
class FPagePathBitmapDrawableLoader : public FPageBgLoader {
public:
    [[nodiscard]] FPageBgDrawablePtr load(const ordered_json& record) const override;
};
