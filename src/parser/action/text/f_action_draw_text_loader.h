/*
 * Declares the reader for text draw records; only the remote variant is marked as an override, so
 * base-class callers enter through it.
 */
#pragma once

#include "parser/action/f_action_loader.h"

// A FActionDrawText on the FGraphicText named by "gid".
class FActionDrawTextLoader : public FActionLoader {
public:
    [[nodiscard]] FActionPtr loadChildToAction(const ordered_json& record, const FPagePtr& page) const;
    [[nodiscard]] FActionPtr loadChildToAction4Remote(const ordered_json& record,
                                                      const FPagePtr& page) const override;
};
