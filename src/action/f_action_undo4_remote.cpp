/*
 * Replays an undo by asking the page's action manager to undo the action named by undoActionId;
 * without a page or manager, target stays as it was.
 */
#include "action/f_action_undo4_remote.h"

#include "action/f_action_manager.h"
#include "action/f_action_type.h"
#include "page/f_page.h"

FActionUndo4Remote::FActionUndo4Remote(const std::shared_ptr<FPage>& owner) : FAction(owner) {}

int FActionUndo4Remote::getType() const { return FActionType::action_undo; }

void FActionUndo4Remote::onAsync(const FActionArg&) {
    const auto owner = getPage();
    if (owner && owner->actionManager) {
        target = owner->actionManager->undoActionById(undoActionId.isNull() ? QStringLiteral("") : undoActionId).action;
    }
}
