/*
 * Writes a FActionDrawRhombus into a record through the shared DrawActionRecord template. The
 * record comes in by value and is moved on, so the fields already in it travel along without
 * another copy.
 */
#include "parser/action/rhombus/f_action_draw_rhombus_saver.h"

#include "action/f_action_draw_rhombus.h"
#include "parser/action/draw_action_record.h"

std::optional<ordered_json> FActionDrawRhombusSaver::saveChildToString(ordered_json record, const FActionPtr& action) const {
    return DrawActionRecord::save<FActionDrawRhombus>(std::move(record), action);
}

std::optional<ordered_json> FActionDrawRhombusSaver::saveChildToString4Remote(ordered_json record,
                                                                               const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
