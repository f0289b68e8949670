#pragma once

#include "parser/page/f_page_bg_loader.h"

// A FourLineStaffDrawable from "lc" line colour, "c" background colour.
class FFourLineStaffDrawableBgLoader : public FPageBgLoader {
public:
    [[nodiscard]] FPageBgDrawablePtr load(const ordered_json& record) const override;
};
