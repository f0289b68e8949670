/*
 * Declares the reader for triangle draw records; callers holding the base class reach it through
 * the remote variant, the one marked override.
 */
#pragma once

#include "parser/action/f_action_loader.h"

// A FActionDrawTriangle on the FGraphicTriangle named by "gid".
class FActionDrawTriangleLoader : public FActionLoader {
public:
    [[nodiscard]] FActionPtr loadChildToAction(const ordered_json& record, const FPagePtr& page) const;
    [[nodiscard]] FActionPtr loadChildToAction4Remote(const ordered_json& record,
                                                      const FPagePtr& page) const override;
};
