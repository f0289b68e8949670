#pragma once

#include "parser/page/f_page_bg_saver.h"

// "lc" line colour, "c" background colour of a TianzigeDrawable.
class FTianzigeDrawableBgSaver : public FPageBgSaver {
public:
    [[nodiscard]] ordered_json save(const FPageBgDrawablePtr& background) const override;
};
