/*
 * Fills the description of one repaint, putting a shared empty list in place of a null one, so
 * both lists start out non-null.
 */
#include "ui/f_redraw_model.h"

#include <utility>

FRedrawModel::FRedrawModel(FGraphicListRef g, FDrawerType type, std::shared_ptr<FGraphic> live,
                           FGraphicListRef overlay, bool deleting)
    : graphics(g ? std::move(g) : emptyList()),
      drawerType(type),
      liveGraphic(std::move(live)),
      overlayGraphics(overlay ? std::move(overlay) : emptyList()),
      isDelete(deleting) {}

FGraphicListRef FRedrawModel::emptyList() {
    // Built once, on the first call.
    static const FGraphicListRef empty = std::make_shared<const QList<std::shared_ptr<FGraphic>>>();
    return empty;
}
