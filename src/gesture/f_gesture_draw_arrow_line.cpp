/*
 * Sets the shared drag gesture up for arrows and judges size by the arrow's own minimum length,
 * not by a fixed number.
 */
#include "gesture/f_gesture_draw_arrow_line.h"

#include "graphic/f_graphic_arrow_line.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_type.h"

FGestureDrawArrowLine::FGestureDrawArrowLine()
    : DragShapeGesture(FActionType::action_drawarrowline, FGraphicType::typeArrowLine, Feed::endEveryMove, false) {}

bool FGestureDrawArrowLine::isTooSmall(FGraphic& graphic) const {
    const auto* arrow = dynamic_cast<const FGraphicArrowLine*>(&graphic);
    // A graphic of another type casts to null and counts as too small.
    return !arrow || ShapeSizes::below(arrow->getLineLength(), arrow->getMinimumDrawableLength());
}

void FGestureDrawArrowLine::writeAttributes(ordered_json& map) const {
    map["alpha"] = alpha;
    map["lineType"] = LineTypes::codeOf(lineType);
}
