#pragma once

#include "parser/graphic/f_graphic_loader.h"

// A FGraphicTrace from its record keys.
class FGraphicTraceLoader : public FGraphicLoader {
public:
    [[nodiscard]] FGraphicPtr loadChildToGraphic4Remote(const ordered_json& record) const override;
};
