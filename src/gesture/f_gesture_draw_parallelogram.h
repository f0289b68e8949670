#pragma once

#include "gesture/drag_shape_gesture.h"

// The parallelogram tool; dropped when a side is under 10 px or the outline under 40 px.
class FGestureDrawParallelogram : public DragShapeGesture {
public:
    FGestureDrawParallelogram();

    void startDrawLineAction(const PointerEvent& down) { startDrawAction(down); }
    [[nodiscard]] bool isTooSmall(FGraphic& graphic) const override;
};
