/*
 * Adds the gids of the deleted graphics to the record as "g_del", in list order and without null
 * entries. An action of another class gives no record, so save4Remote then returns none as well.
 */
#include "parser/action/delete/f_action_delete_saver.h"

#include "action/f_action_delete.h"

std::optional<ordered_json> FActionDeleteSaver::saveChildToString(ordered_json record,
                                                                  const FActionPtr& action) const {
    const auto del = std::dynamic_pointer_cast<FActionDelete>(action);
    if (!del) return std::nullopt;
    record["g_del"] = gidList(del->graphics);
    return record;
}

std::optional<ordered_json> FActionDeleteSaver::saveChildToString4Remote(ordered_json record,
                                                                        const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
