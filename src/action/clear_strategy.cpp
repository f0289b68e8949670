#include "action/clear_strategy.h"

#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"

bool ClearStrategy::isLocalUsers(const FGraphic& g) {
    const auto& local = GlobalDataManager::instance().currentUserInfo;
    // With no local user, only a graphic without an author counts as ours.
    if (!local || !g.userInfo) return !local && !g.userInfo;
    return local->veskNumber == g.userInfo->veskNumber;
}
