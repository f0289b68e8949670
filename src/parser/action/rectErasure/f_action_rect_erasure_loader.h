#pragma once

#include "parser/action/f_action_loader.h"

// "g_create" (the created strokes as graphic records) and "g_del" of a FActionRectErasure.
class FActionRectErasureLoader : public FActionLoader {
public:
    [[nodiscard]] FActionPtr loadChildToAction4Remote(const ordered_json& record,
                                                      const FPagePtr& page) const override;
};
