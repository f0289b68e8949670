/*
 * Resolves "gid" to a FGraphicHexagon on the page and wraps it in a FActionDrawHexagon. Author, id
 * and state are left for load4Remote to fill in.
 */
#include "parser/action/hexagon/f_action_draw_hexagon_loader.h"

#include "action/f_action_draw_hexagon.h"
#include "graphic/f_graphic_hexagon.h"
#include "parser/action/draw_action_record.h"

FActionPtr FActionDrawHexagonLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    return DrawActionRecord::load<FActionDrawHexagon, FGraphicHexagon>(record, page);
}

FActionPtr FActionDrawHexagonLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
