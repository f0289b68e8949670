#pragma once

#include "parser/page/f_page_bg_loader.h"

// A CoordinateGridDrawable from "lc" line colour, "c" background colour.
class FCoordinateGridDrawableBgLoader : public FPageBgLoader {
public:
    [[nodiscard]] FPageBgDrawablePtr load(const ordered_json& record) const override;
};
