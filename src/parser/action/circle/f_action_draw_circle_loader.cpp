/*
 * Builds a circle action from its JSON record through the DrawActionRecord template, given the
 * action and graphic types.
 */
#include "parser/action/circle/f_action_draw_circle_loader.h"

#include "action/f_action_draw_circle.h"
#include "graphic/f_graphic_circle.h"
#include "parser/action/draw_action_record.h"

FActionPtr FActionDrawCircleLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    return DrawActionRecord::load<FActionDrawCircle, FGraphicCircle>(record, page);
}

// Forwards unchanged, so remote and plain loading give the same result for a record.
FActionPtr FActionDrawCircleLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
