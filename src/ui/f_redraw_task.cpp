/*
 * Packs a task's drawing fields into a shared model, without its page.
 */
#include "ui/f_redraw_task.h"

FRedrawModelPtr FRedrawTask::toRedrawModel() const {
    return std::make_shared<FRedrawModel>(graphics, drawerType, liveGraphic, overlayGraphics, isDelete);
}
