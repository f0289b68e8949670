#pragma once

#include "page/interface/f_page_bg_drawable.h"
#include "platform/json_qstring.h"

// Reads a background record: always a new background of the kind, with the record's colours
// over its own defaults.
class FPageBgLoader {
public:
    virtual ~FPageBgLoader() = default;
    [[nodiscard]] virtual FPageBgDrawablePtr load(const ordered_json& record) const = 0;
};
