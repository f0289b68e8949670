/*
 * Sets the shared drag gesture up for straight lines and writes their alpha.
 */
#include "gesture/f_gesture_draw_line.h"

#include "graphic/f_graphic_line.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_type.h"

FGestureDrawLine::FGestureDrawLine()
    : DragShapeGesture(FActionType::action_drawline, FGraphicType::typeLine, Feed::endEveryMove, false) {}

bool FGestureDrawLine::isTooSmall(FGraphic& graphic) const {
    const auto* line = dynamic_cast<const FGraphicLine*>(&graphic);
    // The cast is tested first, so a graphic of another type counts as too small.
    return !line || ShapeSizes::below(line->getLineLength(), 15);
}

void FGestureDrawLine::writeAttributes(ordered_json& map) const { map["alpha"] = alpha; }
