// The painter's built-in drawers. Their order is the order in which a message tries them; since no
// two drawers list the same id it decides nothing today, but it stays fixed so that it never does.
#include <memory>

#include "painter/f_action_drawer/f_action_arrow_line_drawer.h"
#include "painter/f_action_drawer/f_action_capsule_drawer.h"
#include "painter/f_action_drawer/f_action_clear_all_drawer.h"
#include "painter/f_action_drawer/f_action_copy_drawer.h"
#include "painter/f_action_drawer/f_action_delete_drawer.h"
#include "painter/f_action_drawer/f_action_draw_circle_drawer.h"
#include "painter/f_action_drawer/f_action_draw_pentagon_drawer.h"
#include "painter/f_action_drawer/f_action_draw_rect_drawer.h"
#include "painter/f_action_drawer/f_action_draw_text_drawer.h"
#include "painter/f_action_drawer/f_action_draw_triangle_drawer.h"
#include "painter/f_action_drawer/f_action_hexagon_drawer.h"
#include "painter/f_action_drawer/f_action_line_drawer.h"
#include "painter/f_action_drawer/f_action_modify_graphic_drawer.h"
#include "painter/f_action_drawer/f_action_parallelogram_drawer.h"
#include "painter/f_action_drawer/f_action_rect_erasure_drawer.h"
#include "painter/f_action_drawer/f_action_rhombus_drawer.h"
#include "painter/f_action_drawer/f_action_select_drawer.h"
#include "painter/f_action_drawer/f_action_trace_drawer.h"
#include "painter/f_action_drawer/f_action_transform_graphic_drawer.h"
#include "ui/f_whiteboard_painter.h"

// Nothing is cleared first, so a second call would append a second set behind the first. Each
// drawer is handed this painter as its context, while the painter owns the drawers through
// `drawers`; the painter cannot be copied or moved, so the address they are given stays right for
// its whole life.
void FWhiteBoardPainter::makeDrawers() {
    // Each push converts a unique_ptr of the concrete drawer to one of FActionNormalDrawer, which
    // needs the full class definition; a new drawer therefore needs its include above as well as a
    // line here. The vector later deletes it through that base.
    drawers.push_back(std::make_unique<FActionTraceDrawer>(this));
    drawers.push_back(std::make_unique<FActionLineDrawer>(this));
    drawers.push_back(std::make_unique<FActionArrowLineDrawer>(this));
    drawers.push_back(std::make_unique<FActionClearAllDrawer>(this));
    drawers.push_back(std::make_unique<FActionRectErasureDrawer>(this));
    drawers.push_back(std::make_unique<FActionDeleteDrawer>(this));
    // A message goes to the first drawer that lists its id, so a new drawer sharing an id with one
    // of these would get the message just when it stands earlier in the list.
    drawers.push_back(std::make_unique<FActionParallelogramDrawer>(this));
    drawers.push_back(std::make_unique<FActionCapsuleDrawer>(this));
    drawers.push_back(std::make_unique<FActionRhombusDrawer>(this));
    drawers.push_back(std::make_unique<FActionHexagonDrawer>(this));
    drawers.push_back(std::make_unique<FActionDrawCircleDrawer>(this));
    drawers.push_back(std::make_unique<FActionDrawTriangleDrawer>(this));
    drawers.push_back(std::make_unique<FActionDrawRectDrawer>(this));
    drawers.push_back(std::make_unique<FActionDrawPentagonDrawer>(this));
    drawers.push_back(std::make_unique<FActionDrawTextDrawer>(this));
    drawers.push_back(std::make_unique<FActionSelectDrawer>(this));
    drawers.push_back(std::make_unique<FActionTransformGraphicDrawer>(this));
    drawers.push_back(std::make_unique<FActionModifyGraphicDrawer>(this));
    // Drawers passed to addDrawer come after this one, so they cannot take over an id that a
    // built-in drawer already lists.
    drawers.push_back(std::make_unique<FActionCopyDrawer>(this));
}
