#pragma once

#include "gesture/drag_shape_gesture.h"

// The circle tool; dropped when the radius is under 10 px.
class FGestureDrawCircle : public DragShapeGesture {
public:
    FGestureDrawCircle();

    void startDrawCircleAction(const PointerEvent& down) { startDrawAction(down); }
    [[nodiscard]] bool isTooSmall(FGraphic& graphic) const override;
};
