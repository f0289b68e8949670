/*
 * Loads capsule actions through two entry points with the same parameters, of which the remote one
 * is marked as an override.
 */
#pragma once

#include "parser/action/f_action_loader.h"

// A FActionDrawCapsule on the FGraphicCapsule named by "gid".
class FActionDrawCapsuleLoader : public FActionLoader {
public:
    [[nodiscard]] FActionPtr loadChildToAction(const ordered_json& record, const FPagePtr& page) const;
    [[nodiscard]] FActionPtr loadChildToAction4Remote(const ordered_json& record,
                                                      const FPagePtr& page) const override;
};
