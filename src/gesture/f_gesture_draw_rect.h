#pragma once

#include "gesture/drag_shape_gesture.h"

// The rectangle tool; dropped when the outline is under 40 px (single sides have no limit).
class FGestureDrawRect : public DragShapeGesture {
public:
    FGestureDrawRect();

    void startDrawRectAction(const PointerEvent& down) { startDrawAction(down); }
    [[nodiscard]] bool isTooSmall(FGraphic& graphic) const override;
};
