#pragma once

#include "parser/graphic/f_graphic_loader.h"

// A FGraphicText from its record keys.
class FGraphicTextLoader : public FGraphicLoader {
public:
    [[nodiscard]] FGraphicPtr loadChildToGraphic4Remote(const ordered_json& record) const override;
};
