/*
 * Declares how a redo action goes into a JSON record; either entry point may hand back no record,
 * so the optional must be checked.
 */
#pragma once

#include "parser/action/f_action_saver.h"

// The redone action id of an FActionRedo4Remote.
class FActionRedoSaver : public FActionSaver {
public:
    [[nodiscard]] std::optional<ordered_json> saveChildToString(ordered_json record, const FActionPtr& action) const;
    [[nodiscard]] std::optional<ordered_json> saveChildToString4Remote(ordered_json record,
                                                                       const FActionPtr& action) const override;
};
