/*
 * Replays a redo by action id: onAsync has the page's action manager redo it and keeps the
 * resulting action in target, which stays untouched without a page or manager.
 */
#include "action/f_action_redo4_remote.h"

#include "action/f_action_manager.h"
#include "action/f_action_type.h"
#include "page/f_page.h"

FActionRedo4Remote::FActionRedo4Remote(const std::shared_ptr<FPage>& owner) : FAction(owner) {}

int FActionRedo4Remote::getType() const { return FActionType::action_redo; }

void FActionRedo4Remote::onAsync(const FActionArg&) {
    const auto owner = getPage();
    if (owner && owner->actionManager) {
        target = owner->actionManager->redoActionById(redoActionId.isNull() ? QStringLiteral("") : redoActionId).action;
    }
}
