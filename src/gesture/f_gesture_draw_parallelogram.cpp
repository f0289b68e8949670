/*
 * Sets the shared drag gesture up for parallelograms, drawn as quadrilateral graphics.
 */
#include "gesture/f_gesture_draw_parallelogram.h"

#include "action/f_action_type.h"
#include "graphic/f_graphic_type.h"

FGestureDrawParallelogram::FGestureDrawParallelogram()
    : DragShapeGesture(FActionType::action_drawparallelogram, FGraphicType::typeQuadrilateral, Feed::startEndEveryMove, false) {}

bool FGestureDrawParallelogram::isTooSmall(FGraphic& graphic) const {
    // Four sides of 10 px make up the 40 px outline.
    return ShapeSizes::sidesOrPerimeterBelow(graphic, 10, 40);
}
