/*
 * Writes a trace draw action through the shared DrawActionRecord template, for local and remote
 * records alike.
 */
#include "parser/action/trace/f_action_draw_trace_saver.h"

#include "action/f_action_draw_trace.h"
#include "parser/action/draw_action_record.h"

std::optional<ordered_json> FActionDrawTraceSaver::saveChildToString(ordered_json record, const FActionPtr& action) const {
    // The extra true is passed for traces only; the rhombus, text and triangle savers call without
    // it.
    return DrawActionRecord::save<FActionDrawTrace>(std::move(record), action, true);
}

std::optional<ordered_json> FActionDrawTraceSaver::saveChildToString4Remote(ordered_json record,
                                                                             const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
