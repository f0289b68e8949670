#include "ui/redraw_task.h"

FRedrawModelPtr RedrawTask::toRedrawModel() const {
    auto model = std::make_shared<FRedrawModel>(graphics, drawerType, liveGraphic, overlayGraphics, isDelete);
    for (const DirtyRect& r : dirtyRects) model->area = uniteDirty(model->area, r);
    return model;
}
