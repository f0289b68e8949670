#pragma once

#include "parser/page/f_page_bg_saver.h"

// "c" background colour of a EmptyBgDrawable.
class FEmptyDrawableBgSaver : public FPageBgSaver {
public:
    [[nodiscard]] ordered_json save(const FPageBgDrawablePtr& background) const override;
};
