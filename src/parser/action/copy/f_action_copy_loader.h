#pragma once

#include "parser/action/f_action_loader.h"

// The board size, offset and copy gids of a FActionCopy.
class FActionCopyLoader : public FActionLoader {
public:
    [[nodiscard]] FActionPtr loadChildToAction(const ordered_json& record, const FPagePtr& page) const;
    [[nodiscard]] FActionPtr loadChildToAction4Remote(const ordered_json& record,
                                                      const FPagePtr& page) const override;
};
