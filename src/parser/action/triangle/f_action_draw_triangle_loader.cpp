/*
 * Reads a draw record into a FActionDrawTriangle on a FGraphicTriangle through the shared
 * DrawActionRecord template; the remote entry point only forwards, so one change here affects both
 * kinds of record.
 */
#include "parser/action/triangle/f_action_draw_triangle_loader.h"

#include "action/f_action_draw_triangle.h"
#include "graphic/f_graphic_triangle.h"
#include "parser/action/draw_action_record.h"

FActionPtr FActionDrawTriangleLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    return DrawActionRecord::load<FActionDrawTriangle, FGraphicTriangle>(record, page);
}

FActionPtr FActionDrawTriangleLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
