/*
 * Sets the shared drag gesture up for rhombuses, drawn as quadrilateral graphics with limits on
 * both sides and outline.
 */
#include "gesture/f_gesture_draw_rhombus.h"

#include "action/f_action_type.h"
#include "graphic/f_graphic_type.h"

FGestureDrawRhombus::FGestureDrawRhombus()
    : DragShapeGesture(FActionType::action_drawrhombus, FGraphicType::typeQuadrilateral, Feed::startEndEveryMove, false) {}

bool FGestureDrawRhombus::isTooSmall(FGraphic& graphic) const {
    return ShapeSizes::sidesOrPerimeterBelow(graphic, 10, 40);
}
