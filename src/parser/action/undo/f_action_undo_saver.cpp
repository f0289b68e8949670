/*
 * Writes an undo action's own id and its target's id under the keys the undo loader reads.
 */
#include "parser/action/undo/f_action_undo_saver.h"

#include "action/f_action_undo4_remote.h"

std::optional<ordered_json> FActionUndoSaver::saveChildToString(ordered_json record,
                                                                const FActionPtr& action) const {
    const auto undo = std::dynamic_pointer_cast<FActionUndo4Remote>(action);
    if (!undo) return std::nullopt;
    // A null id is written as empty text, which is also the loader's default.
    record["g_undo_id"] = undo->id.isNull() ? QStringLiteral("") : undo->id;
    record["g_undo_action_id"] = undo->undoActionId.isNull() ? QStringLiteral("") : undo->undoActionId;
    return record;
}

std::optional<ordered_json> FActionUndoSaver::saveChildToString4Remote(ordered_json record,
                                                                      const FActionPtr& action) const {
    auto out = saveChildToString(std::move(record), action);
    // An action of another type yields an empty object here, not an empty optional, and the
    // incoming fields are dropped.
    if (!out) return ordered_json::object();
    return out;
}
