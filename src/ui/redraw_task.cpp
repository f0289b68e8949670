/*
 * Turns a repaint request into the model a frame is painted from, and merges a newer stroke-end
 * request into an older one. absorb checks nothing itself, so canAbsorb must have accepted the
 * pair first.
 */
#include "ui/redraw_task.h"

#include <iterator>

#include "graphic/f_graphic.h"
#include "graphic/f_graphic_type.h"

namespace {

bool isStrokeEnd(const RedrawTask& task) {
    return task.drawerType == FDrawerType::end && !task.isDelete && task.liveGraphic &&
           task.liveGraphic->getType() == FGraphicType::typeTrace;
}

}  // namespace

FRedrawModelPtr RedrawTask::toRedrawModel() const {
    auto model = std::make_shared<FRedrawModel>(graphics, drawerType, liveGraphic, overlayGraphics, isDelete);
    for (const DirtyRect& r : dirtyRects) model->area = uniteDirty(model->area, r);
    model->areas = dirtyRects;
    return model;
}

bool RedrawTask::canAbsorb(const RedrawTask& newer) const {
    // The lists are compared by pointer: equal contents in separate lists do not merge.
    return isStrokeEnd(*this) && isStrokeEnd(newer) && page == newer.page && paint == newer.paint &&
           graphics.get() == newer.graphics.get() && overlayGraphics.get() == newer.overlayGraphics.get();
}

void RedrawTask::absorb(RedrawTask newer) {
    dirtyRects.insert(dirtyRects.end(), std::make_move_iterator(newer.dirtyRects.begin()),
                      std::make_move_iterator(newer.dirtyRects.end()));
    liveGraphic = std::move(newer.liveGraphic);
    // One local stroke makes the merged task local: true with false gives false.
    isRemote = isRemote && newer.isRemote;
}
