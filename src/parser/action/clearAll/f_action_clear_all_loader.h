/*
 * Loads a clear-all action from its record, with the remote override as the only entry point
 * declared here.
 */
#pragma once

#include "parser/action/f_action_loader.h"

// "g_del" and "g_clear_type" of a FActionClearAll.
class FActionClearAllLoader : public FActionLoader {
public:
    [[nodiscard]] FActionPtr loadChildToAction4Remote(const ordered_json& record,
                                                      const FPagePtr& page) const override;
};
