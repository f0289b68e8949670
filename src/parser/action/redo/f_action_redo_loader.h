/*
 * Declares the redo kind's loader, called through load4Remote by way of the override or directly
 * through the non-virtual loadChildToAction.
 */
#pragma once

#include "parser/action/f_action_loader.h"

// The redone action id of an FActionRedo4Remote.
class FActionRedoLoader : public FActionLoader {
public:
    [[nodiscard]] FActionPtr loadChildToAction(const ordered_json& record, const FPagePtr& page) const;
    [[nodiscard]] FActionPtr loadChildToAction4Remote(const ordered_json& record,
                                                      const FPagePtr& page) const override;
};
