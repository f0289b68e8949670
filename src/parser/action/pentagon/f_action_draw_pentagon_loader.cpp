/*
 * Gives a FActionDrawPentagon on the FGraphicPentagon named by "gid". A graphic of another class
 * raises RecordError, while a gid not on the page gives null.
 */
#include "parser/action/pentagon/f_action_draw_pentagon_loader.h"

#include "action/f_action_draw_pentagon.h"
#include "graphic/f_graphic_pentagon.h"
#include "parser/action/draw_action_record.h"

FActionPtr FActionDrawPentagonLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    return DrawActionRecord::load<FActionDrawPentagon, FGraphicPentagon>(record, page);
}

FActionPtr FActionDrawPentagonLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
