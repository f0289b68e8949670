#pragma once

#include "parser/graphic/f_graphic_loader.h"

// A FGraphicLine from its record keys.
class FGraphicLineLoader : public FGraphicLoader {
public:
    [[nodiscard]] FGraphicPtr loadChildToGraphic4Remote(const ordered_json& record) const override;
};
