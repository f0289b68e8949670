/*
 * Adds the ids of the cleared graphics and the clear-type code to a record, the same for remote
 * use.
 */
#include "parser/action/clearAll/f_action_clear_all_saver.h"

#include "action/f_action_clear_all.h"

std::optional<ordered_json> FActionClearAllSaver::saveChildToString(ordered_json record,
                                                                    const FActionPtr& action) const {
    const auto clear = std::dynamic_pointer_cast<FActionClearAll>(action);
    // A null action or one of another kind returns the record as it came, not an empty optional.
    if (!clear) return record;
    record["g_del"] = gidList(clear->graphics);
    record["g_clear_type"] = clear->clearType.code();
    return record;
}

std::optional<ordered_json> FActionClearAllSaver::saveChildToString4Remote(ordered_json record,
                                                                          const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
