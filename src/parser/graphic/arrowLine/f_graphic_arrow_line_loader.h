#pragma once

#include "parser/graphic/f_graphic_loader.h"

// A FGraphicArrowLine from its record keys.
class FGraphicArrowLineLoader : public FGraphicLoader {
public:
    [[nodiscard]] FGraphicPtr loadChildToGraphic4Remote(const ordered_json& record) const override;
};
