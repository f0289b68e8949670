/*
 * Writes a text draw action by handing record and action to the shared DrawActionRecord template.
 * The remote variant adds nothing of its own, so a change to the local one changes both outputs.
 */
#include "parser/action/text/f_action_draw_text_saver.h"

#include "action/f_action_draw_text.h"
#include "parser/action/draw_action_record.h"

std::optional<ordered_json> FActionDrawTextSaver::saveChildToString(ordered_json record, const FActionPtr& action) const {
    return DrawActionRecord::save<FActionDrawText>(std::move(record), action);
}

std::optional<ordered_json> FActionDrawTextSaver::saveChildToString4Remote(ordered_json record,
                                                                            const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
