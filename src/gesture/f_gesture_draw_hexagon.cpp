/*
 * Sets the shared drag gesture up for hexagons.
 */
#include "gesture/f_gesture_draw_hexagon.h"

#include "action/f_action_type.h"
#include "graphic/f_graphic_type.h"

FGestureDrawHexagon::FGestureDrawHexagon()
    : DragShapeGesture(FActionType::action_drawequilateralhexagon, FGraphicType::typeHexagon, Feed::startEndEveryMove, false) {}

bool FGestureDrawHexagon::isTooSmall(FGraphic& graphic) const {
    // Six sides of 10 px make up the 60 px outline.
    return ShapeSizes::sidesOrPerimeterBelow(graphic, 10, 60);
}
