#pragma once

#include "parser/page/f_page_bg_loader.h"

// A GridDrawable from "lc" line colour, "c" background colour.
class FGridDrawableBgLoader : public FPageBgLoader {
public:
    [[nodiscard]] FPageBgDrawablePtr load(const ordered_json& record) const override;
};
