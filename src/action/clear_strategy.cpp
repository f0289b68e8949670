#include "action/clear_strategy.h"

#include <optional>

#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"

bool ClearStrategy::isLocalUsers(const FGraphic& g) {
    const auto& local = GlobalDataManager::instance().currentUserInfo;
    const std::optional<QString> mine = local ? std::optional<QString>(local->veskNumber) : std::nullopt;
    const std::optional<QString> author = g.userInfo ? std::optional<QString>(g.userInfo->veskNumber) : std::nullopt;
    return mine == author;
}
