/*
 * Adds the redo's own id and the id of the action it redoes, writing null strings as empty text.
 * Another action class gives no record.
 */
#include "parser/action/redo/f_action_redo_saver.h"

#include "action/f_action_redo4_remote.h"

std::optional<ordered_json> FActionRedoSaver::saveChildToString(ordered_json record,
                                                                const FActionPtr& action) const {
    const auto redo = std::dynamic_pointer_cast<FActionRedo4Remote>(action);
    if (!redo) return std::nullopt;
    // The same id is also under "id", written by save4Remote.
    record["g_redo_id"] = redo->id.isNull() ? QStringLiteral("") : redo->id;
    record["g_redo_action_id"] = redo->redoActionId.isNull() ? QStringLiteral("") : redo->redoActionId;
    return record;
}

std::optional<ordered_json> FActionRedoSaver::saveChildToString4Remote(ordered_json record,
                                                                      const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
