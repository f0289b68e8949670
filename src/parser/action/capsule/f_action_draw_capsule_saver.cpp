/*
 * Writes a capsule action into a JSON record through the DrawActionRecord template, given only the
 * action type.
 */
#include "parser/action/capsule/f_action_draw_capsule_saver.h"

#include "action/f_action_draw_capsule.h"
#include "parser/action/draw_action_record.h"

std::optional<ordered_json> FActionDrawCapsuleSaver::saveChildToString(ordered_json record, const FActionPtr& action) const {
    return DrawActionRecord::save<FActionDrawCapsule>(std::move(record), action);
}

// Shares the plain save, so both outputs stay alike; the by-value record is moved, not copied.
std::optional<ordered_json> FActionDrawCapsuleSaver::saveChildToString4Remote(ordered_json record,
                                                                               const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
