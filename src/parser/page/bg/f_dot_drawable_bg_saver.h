#pragma once

#include "parser/page/f_page_bg_saver.h"

// "dc" dot colour, "c" background colour of a DotDrawable.
class FDotDrawableBgSaver : public FPageBgSaver {
public:
    [[nodiscard]] ordered_json save(const FPageBgDrawablePtr& background) const override;
};
