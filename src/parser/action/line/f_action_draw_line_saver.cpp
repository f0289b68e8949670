/*
 * Records a drawn line by its gid alone; the line's own data is not written here. Another action
 * class passes the record through unchanged instead of giving none.
 */
#include "parser/action/line/f_action_draw_line_saver.h"

#include "action/f_action_draw_line.h"
#include "parser/action/draw_action_record.h"

std::optional<ordered_json> FActionDrawLineSaver::saveChildToString(ordered_json record, const FActionPtr& action) const {
    return DrawActionRecord::save<FActionDrawLine>(std::move(record), action);
}

std::optional<ordered_json> FActionDrawLineSaver::saveChildToString4Remote(ordered_json record,
                                                                            const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
