#pragma once

#include "parser/graphic/f_graphic_loader.h"

// A FGraphicTriangle from its record keys.
class FGraphicTriangleLoader : public FGraphicLoader {
public:
    [[nodiscard]] FGraphicPtr loadChildToGraphic4Remote(const ordered_json& record) const override;
};
