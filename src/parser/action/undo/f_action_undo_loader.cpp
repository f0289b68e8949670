/*
 * Rebuilds a remote undo action from two ids: its own and that of the action to undo. It does not
 * look up the target.
 */
#include "parser/action/undo/f_action_undo_loader.h"

#include "action/f_action_undo4_remote.h"
#include "model/utils.h"

FActionPtr FActionUndoLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    auto action = std::make_shared<FActionUndo4Remote>(page);
    attach(*action, page);
    action->id = Utils::getValue<QString>(record, "g_undo_id", QStringLiteral(""));
    // With an empty id, FSimpleLoader4Remote logs the record and undoes nothing.
    action->undoActionId = Utils::getValue<QString>(record, "g_undo_action_id", QStringLiteral(""));
    return action;
}

FActionPtr FActionUndoLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
