/*
 * Finds the FGraphicLine that "gid" names and gives a FActionDrawLine on it. The line must already
 * be on the page, otherwise the result is null.
 */
#include "parser/action/line/f_action_draw_line_loader.h"

#include "action/f_action_draw_line.h"
#include "graphic/f_graphic_line.h"
#include "parser/action/draw_action_record.h"

FActionPtr FActionDrawLineLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    return DrawActionRecord::load<FActionDrawLine, FGraphicLine>(record, page);
}

FActionPtr FActionDrawLineLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
