/*
 * Declares the parallelogram kind's loader: the override serves load4Remote, and the non-virtual
 * loadChildToAction takes the same record and page when called directly.
 */
#pragma once

#include "parser/action/f_action_loader.h"

// A FActionDrawParallelogram on the FGraphicQuadrilateral named by "gid".
class FActionDrawParallelogramLoader : public FActionLoader {
public:
    [[nodiscard]] FActionPtr loadChildToAction(const ordered_json& record, const FPagePtr& page) const;
    [[nodiscard]] FActionPtr loadChildToAction4Remote(const ordered_json& record,
                                                      const FPagePtr& page) const override;
};
