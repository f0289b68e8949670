#pragma once

#include "parser/page/f_page_bg_saver.h"

// "p" image URL (never the local file), "c" background colour of a FPagePathBitmapDrawable.
class FPagePathBitmapDrawableSaver : public FPageBgSaver {
public:
    [[nodiscard]] ordered_json save(const FPageBgDrawablePtr& background) const override;
};
