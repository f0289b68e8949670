/*
 * Writes a circle action into a JSON record through the DrawActionRecord template, given only the
 * action type.
 */
#include "parser/action/circle/f_action_draw_circle_saver.h"

#include "action/f_action_draw_circle.h"
#include "parser/action/draw_action_record.h"

std::optional<ordered_json> FActionDrawCircleSaver::saveChildToString(ordered_json record, const FActionPtr& action) const {
    return DrawActionRecord::save<FActionDrawCircle>(std::move(record), action);
}

// Forwards to the plain save, so a field added there reaches remote records as well.
std::optional<ordered_json> FActionDrawCircleSaver::saveChildToString4Remote(ordered_json record,
                                                                              const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
