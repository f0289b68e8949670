/*
 * Declares the hook that FActionSaver::save4Remote calls once the common keys are written, plus a
 * non-virtual saveChildToString with the same signature that callers reach only through this
 * class.
 */
#pragma once

#include "parser/action/f_action_saver.h"

// "g_del" and "g_clear_type" of a FActionClearAll.
class FActionClearAllSaver : public FActionSaver {
public:
    [[nodiscard]] std::optional<ordered_json> saveChildToString(ordered_json record, const FActionPtr& action) const;
    [[nodiscard]] std::optional<ordered_json> saveChildToString4Remote(ordered_json record,
                                                                       const FActionPtr& action) const override;
};
