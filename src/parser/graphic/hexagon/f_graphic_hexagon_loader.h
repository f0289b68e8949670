#pragma once

#include "parser/graphic/f_graphic_loader.h"

// A FGraphicHexagon from its record keys.
class FGraphicHexagonLoader : public FGraphicLoader {
public:
    [[nodiscard]] FGraphicPtr loadChildToGraphic4Remote(const ordered_json& record) const override;
};
