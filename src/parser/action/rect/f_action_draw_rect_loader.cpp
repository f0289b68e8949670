/*
 * Gives a FActionDrawRect on the graphic named by "gid". Rects are FGraphicQuadrilateral objects,
 * as parallelograms are, so the cast accepts either shape.
 */
#include "parser/action/rect/f_action_draw_rect_loader.h"

#include "action/f_action_draw_rect.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "parser/action/draw_action_record.h"

FActionPtr FActionDrawRectLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    return DrawActionRecord::load<FActionDrawRect, FGraphicQuadrilateral>(record, page);
}

FActionPtr FActionDrawRectLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
