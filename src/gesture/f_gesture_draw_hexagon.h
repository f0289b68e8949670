#pragma once

#include "gesture/drag_shape_gesture.h"

// The hexagon tool; dropped when a side is under 10 px or the outline under 60 px.
class FGestureDrawHexagon : public DragShapeGesture {
public:
    FGestureDrawHexagon();

    void startDrawLineAction(const PointerEvent& down) { startDrawAction(down); }
    [[nodiscard]] bool isTooSmall(FGraphic& graphic) const override;
};
