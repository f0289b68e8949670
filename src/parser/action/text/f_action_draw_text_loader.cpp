/*
 * Builds a FActionDrawText from a draw record, tied to the FGraphicText type by the template
 * arguments; remote records take the same path as local ones.
 */
#include "parser/action/text/f_action_draw_text_loader.h"

#include "action/f_action_draw_text.h"
#include "graphic/f_graphic_text.h"
#include "parser/action/draw_action_record.h"

FActionPtr FActionDrawTextLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    return DrawActionRecord::load<FActionDrawText, FGraphicText>(record, page);
}

FActionPtr FActionDrawTextLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
