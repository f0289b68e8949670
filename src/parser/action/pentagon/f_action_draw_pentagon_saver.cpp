/*
 * Adds the drawn pentagon's gid to the record that save4Remote has begun. The default for foreign
 * classes applies, so such an action yields the record without "gid", not none.
 */
#include "parser/action/pentagon/f_action_draw_pentagon_saver.h"

#include "action/f_action_draw_pentagon.h"
#include "parser/action/draw_action_record.h"

std::optional<ordered_json> FActionDrawPentagonSaver::saveChildToString(ordered_json record, const FActionPtr& action) const {
    return DrawActionRecord::save<FActionDrawPentagon>(std::move(record), action);
}

std::optional<ordered_json> FActionDrawPentagonSaver::saveChildToString4Remote(ordered_json record,
                                                                                const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
