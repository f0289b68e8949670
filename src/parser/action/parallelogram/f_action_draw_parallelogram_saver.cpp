/*
 * Adds the gid of the drawn parallelogram, with null standing for an action that has no graphic.
 * The shared template does the cast, and a foreign action class gets its record back unchanged.
 */
#include "parser/action/parallelogram/f_action_draw_parallelogram_saver.h"

#include "action/f_action_draw_parallelogram.h"
#include "parser/action/draw_action_record.h"

std::optional<ordered_json> FActionDrawParallelogramSaver::saveChildToString(ordered_json record, const FActionPtr& action) const {
    return DrawActionRecord::save<FActionDrawParallelogram>(std::move(record), action);
}

std::optional<ordered_json> FActionDrawParallelogramSaver::saveChildToString4Remote(ordered_json record,
                                                                                     const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
