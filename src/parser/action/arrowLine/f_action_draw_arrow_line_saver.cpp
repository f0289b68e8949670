/*
 * Writes an arrow-line action into a JSON record through the DrawActionRecord template, given only
 * the action type.
 */
#include "parser/action/arrowLine/f_action_draw_arrow_line_saver.h"

#include "action/f_action_draw_arrow_line.h"
#include "parser/action/draw_action_record.h"

std::optional<ordered_json> FActionDrawArrowLineSaver::saveChildToString(ordered_json record, const FActionPtr& action) const {
    return DrawActionRecord::save<FActionDrawArrowLine>(std::move(record), action);
}

// Remote and plain records are the same; the record is moved along to spare a copy.
std::optional<ordered_json> FActionDrawArrowLineSaver::saveChildToString4Remote(ordered_json record,
                                                                                 const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
