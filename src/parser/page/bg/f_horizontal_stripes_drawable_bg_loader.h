#pragma once

#include "parser/page/f_page_bg_loader.h"

// A HorizontalStripesDrawable from "lc" line colour, "c" background colour.
class FHorizontalStripesDrawableBgLoader : public FPageBgLoader {
public:
    [[nodiscard]] FPageBgDrawablePtr load(const ordered_json& record) const override;
};
