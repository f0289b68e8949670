/*
 * Adds the drawn rect's gid to the record, null if there is no graphic. The "type" key written
 * earlier by save4Remote is what separates it from a parallelogram record.
 */
#include "parser/action/rect/f_action_draw_rect_saver.h"

#include "action/f_action_draw_rect.h"
#include "parser/action/draw_action_record.h"

std::optional<ordered_json> FActionDrawRectSaver::saveChildToString(ordered_json record, const FActionPtr& action) const {
    return DrawActionRecord::save<FActionDrawRect>(std::move(record), action);
}

std::optional<ordered_json> FActionDrawRectSaver::saveChildToString4Remote(ordered_json record,
                                                                            const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
