/*
 * Writes a FActionDrawTriangle into a record by way of the shared DrawActionRecord template. Its
 * result is returned unchanged, so an empty optional from there reaches the caller of either entry
 * point.
 */
#include "parser/action/triangle/f_action_draw_triangle_saver.h"

#include "action/f_action_draw_triangle.h"
#include "parser/action/draw_action_record.h"

std::optional<ordered_json> FActionDrawTriangleSaver::saveChildToString(ordered_json record, const FActionPtr& action) const {
    return DrawActionRecord::save<FActionDrawTriangle>(std::move(record), action);
}

std::optional<ordered_json> FActionDrawTriangleSaver::saveChildToString4Remote(ordered_json record,
                                                                                const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
