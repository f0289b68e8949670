/*
 * Declares a loader whose override is reached through FActionLoader::load4Remote, while the
 * non-virtual loadChildToAction can be called directly for the same result.
 */
#pragma once

#include "parser/action/f_action_loader.h"

// A FActionDrawHexagon on the FGraphicHexagon named by "gid".
class FActionDrawHexagonLoader : public FActionLoader {
public:
    [[nodiscard]] FActionPtr loadChildToAction(const ordered_json& record, const FPagePtr& page) const;
    [[nodiscard]] FActionPtr loadChildToAction4Remote(const ordered_json& record,
                                                      const FPagePtr& page) const override;
};
