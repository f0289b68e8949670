#pragma once

#include "parser/page/f_page_bg_loader.h"

// A DotDrawable from "dc" dot colour, "c" background colour.
class FDotDrawableBgLoader : public FPageBgLoader {
public:
    [[nodiscard]] FPageBgDrawablePtr load(const ordered_json& record) const override;
};
