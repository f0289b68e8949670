#pragma once

#include "page/interface/f_page_bg_drawable.h"
#include "platform/json_qstring.h"

// Writes a background record (colours as "#AARRGGBB").
class FPageBgSaver {
public:
    virtual ~FPageBgSaver() = default;
    [[nodiscard]] virtual ordered_json save(const FPageBgDrawablePtr& background) const = 0;
};
