#pragma once

#include "parser/graphic/f_graphic_loader.h"

// A FGraphicPentagon from its record keys.
class FGraphicPentagonLoader : public FGraphicLoader {
public:
    [[nodiscard]] FGraphicPtr loadChildToGraphic4Remote(const ordered_json& record) const override;
};
