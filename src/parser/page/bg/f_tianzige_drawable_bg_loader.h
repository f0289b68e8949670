#pragma once

#include "parser/page/f_page_bg_loader.h"

// A TianzigeDrawable from "lc" line colour, "c" background colour.
class FTianzigeDrawableBgLoader : public FPageBgLoader {
public:
    [[nodiscard]] FPageBgDrawablePtr load(const ordered_json& record) const override;
};
