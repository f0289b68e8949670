/*
 * Builds an arrow-line action from its JSON record through the DrawActionRecord template, given
 * the action and graphic types.
 */
#include "parser/action/arrowLine/f_action_draw_arrow_line_loader.h"

#include "action/f_action_draw_arrow_line.h"
#include "graphic/f_graphic_arrow_line.h"
#include "parser/action/draw_action_record.h"

FActionPtr FActionDrawArrowLineLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    return DrawActionRecord::load<FActionDrawArrowLine, FGraphicArrowLine>(record, page);
}

// Delegates, so a change to loadChildToAction changes remote loading too.
FActionPtr FActionDrawArrowLineLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
