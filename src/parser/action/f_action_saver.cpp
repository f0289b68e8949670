/*
 * Writes the keys common to every action, then passes the record to the kind's saver, whose
 * result, none included, is returned as it is.
 */
#include "parser/action/f_action_saver.h"

#include "model/f_userinfo.h"

std::optional<ordered_json> FActionSaver::save4Remote(const FActionPtr& action) const {
    if (!action) return std::nullopt;
    ordered_json record = ordered_json::object();
    record["id"] = action->id.isNull() ? QStringLiteral("") : action->id;
    record["type"] = action->getType();
    record["state"] = action->state;
    record["a_u_info"] = action->userInfo ? action->userInfo->toMap() : ordered_json(nullptr);
    return saveChildToString4Remote(std::move(record), action);
}
