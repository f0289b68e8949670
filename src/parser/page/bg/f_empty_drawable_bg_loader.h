#pragma once

#include "parser/page/f_page_bg_loader.h"

// A EmptyBgDrawable from "c" background colour.
class FEmptyDrawableBgLoader : public FPageBgLoader {
public:
    [[nodiscard]] FPageBgDrawablePtr load(const ordered_json& record) const override;
};
