// The painter's built-in drawers. Their order is the order in which a message tries them; since no
// two drawers list the same id it decides nothing today, but it stays fixed so that it never does.
#include <memory>

#include "painter/f_action_drawer/f_action_clear_all_drawer.h"
#include "painter/f_action_drawer/f_action_copy_drawer.h"
#include "painter/f_action_drawer/f_action_delete_drawer.h"
#include "painter/f_action_drawer/f_action_modify_graphic_drawer.h"
#include "painter/f_action_drawer/f_action_transform_graphic_drawer.h"
#include "ui/f_whiteboard_painter.h"

void FWhiteBoardPainter::makeDrawers() {
    drawers.push_back(std::make_unique<FActionClearAllDrawer>(this));
    drawers.push_back(std::make_unique<FActionDeleteDrawer>(this));
    drawers.push_back(std::make_unique<FActionTransformGraphicDrawer>(this));
    drawers.push_back(std::make_unique<FActionModifyGraphicDrawer>(this));
    drawers.push_back(std::make_unique<FActionCopyDrawer>(this));
}
