#pragma once

#include "parser/graphic/f_graphic_loader.h"

// A FGraphicCapsule from its record keys.
class FGraphicCapsuleLoader : public FGraphicLoader {
public:
    [[nodiscard]] FGraphicPtr loadChildToGraphic4Remote(const ordered_json& record) const override;
};
