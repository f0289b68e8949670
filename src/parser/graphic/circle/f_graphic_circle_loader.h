#pragma once

#include "parser/graphic/f_graphic_loader.h"

// A FGraphicCircle from its record keys.
class FGraphicCircleLoader : public FGraphicLoader {
public:
    [[nodiscard]] FGraphicPtr loadChildToGraphic4Remote(const ordered_json& record) const override;
};
