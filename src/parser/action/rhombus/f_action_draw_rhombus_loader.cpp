/*
 * Reads a draw record into a FActionDrawRhombus whose graphic type is FGraphicQuadrilateral,
 * through the shared DrawActionRecord template; the remote entry point forwards to the local one,
 * so both read alike.
 */
#include "parser/action/rhombus/f_action_draw_rhombus_loader.h"

#include "action/f_action_draw_rhombus.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "parser/action/draw_action_record.h"

FActionPtr FActionDrawRhombusLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    return DrawActionRecord::load<FActionDrawRhombus, FGraphicQuadrilateral>(record, page);
}

FActionPtr FActionDrawRhombusLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
