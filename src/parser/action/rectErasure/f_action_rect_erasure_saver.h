#pragma once

#include "parser/action/f_action_saver.h"

// "g_create" (the created strokes as graphic records) and "g_del" of a FActionRectErasure.
class FActionRectErasureSaver : public FActionSaver {
public:
    [[nodiscard]] std::optional<ordered_json> saveChildToString4Remote(ordered_json record,
                                                                       const FActionPtr& action) const override;
};
