#pragma once

#include "gesture/drag_shape_gesture.h"

// The straight line tool; a line shorter than 15 drawer pixels is dropped.
class FGestureDrawLine : public DragShapeGesture {
public:
    FGestureDrawLine();

    void startDrawLineAction(const PointerEvent& down) { startDrawAction(down); }
    [[nodiscard]] bool isTooSmall(FGraphic& graphic) const override;

protected:
    void writeAttributes(ordered_json& map) const override;
};
