/*
 * Adds the drawn hexagon's gid to the record, or null when the action has no graphic. An action of
 * another class leaves the record with just the common keys.
 */
#include "parser/action/hexagon/f_action_draw_hexagon_saver.h"

#include "action/f_action_draw_hexagon.h"
#include "parser/action/draw_action_record.h"

std::optional<ordered_json> FActionDrawHexagonSaver::saveChildToString(ordered_json record, const FActionPtr& action) const {
    return DrawActionRecord::save<FActionDrawHexagon>(std::move(record), action);
}

std::optional<ordered_json> FActionDrawHexagonSaver::saveChildToString4Remote(ordered_json record,
                                                                               const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
