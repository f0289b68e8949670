#pragma once

#include "gesture/drag_shape_gesture.h"
#include "graphic/line_type.h"

// The arrow tool; an arrow too short to show its heads is dropped.
class FGestureDrawArrowLine : public DragShapeGesture {
public:
    FGestureDrawArrowLine();

    // The head kind, written by the toolbar when an arrow kind is chosen.
    LineType lineType = LineType::LINE;

    void startDrawLineAction(const PointerEvent& down) { startDrawAction(down); }
    [[nodiscard]] bool isTooSmall(FGraphic& graphic) const override;

protected:
    void writeAttributes(ordered_json& map) const override;
};
