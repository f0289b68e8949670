#pragma once

#include "parser/graphic/f_graphic_loader.h"

// A FGraphicQuadrilateral from its record keys.
class FGraphicQuadrilateralLoader : public FGraphicLoader {
public:
    [[nodiscard]] FGraphicPtr loadChildToGraphic4Remote(const ordered_json& record) const override;
};
