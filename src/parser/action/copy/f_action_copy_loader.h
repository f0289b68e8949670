#pragma once

#include <cstddef>

#include "parser/action/f_action_loader.h"

// The board size, offset and copy gids of a FActionCopy.
class FActionCopyLoader : public FActionLoader {
public:
    // A record of up to this many copies has them filed when it is loaded; a longer one leaves them
    // to the action's fileCopyList, which its caller runs a part at a time (see
    // FSimpleLoader4Remote::continuePendingWork).
    static constexpr std::size_t kCopiesFiledAtOnce = 64;

    [[nodiscard]] FActionPtr loadChildToAction(const ordered_json& record, const FPagePtr& page) const;
    [[nodiscard]] FActionPtr loadChildToAction4Remote(const ordered_json& record,
                                                      const FPagePtr& page) const override;
};
