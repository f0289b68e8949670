/*
 * Builds a FActionRedo4Remote that carries the id of the action to redo; nothing is looked up on
 * the page.
 */
#include "parser/action/redo/f_action_redo_loader.h"

#include "action/f_action_redo4_remote.h"
#include "model/utils.h"

FActionPtr FActionRedoLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    auto action = std::make_shared<FActionRedo4Remote>(page);
    attach(*action, page);
    // Holds only if the record has no text "id", which load4Remote applies afterwards.
    action->id = Utils::getValue<QString>(record, "g_redo_id", QStringLiteral(""));
    action->redoActionId = Utils::getValue<QString>(record, "g_redo_action_id", QStringLiteral(""));
    return action;
}

FActionPtr FActionRedoLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
