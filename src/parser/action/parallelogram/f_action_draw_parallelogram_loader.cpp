/*
 * Gives a FActionDrawParallelogram on the graphic named by "gid". The class check is for
 * FGraphicQuadrilateral, which the rect loader uses too, so the action type tells the two apart.
 */
#include "parser/action/parallelogram/f_action_draw_parallelogram_loader.h"

#include "action/f_action_draw_parallelogram.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "parser/action/draw_action_record.h"

FActionPtr FActionDrawParallelogramLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    return DrawActionRecord::load<FActionDrawParallelogram, FGraphicQuadrilateral>(record, page);
}

FActionPtr FActionDrawParallelogramLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
