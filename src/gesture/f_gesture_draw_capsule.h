#pragma once

#include "gesture/drag_shape_gesture.h"

// The capsule tool; dropped when narrower or lower than 10 px.
class FGestureDrawCapsule : public DragShapeGesture {
public:
    FGestureDrawCapsule();

    void startDrawLineAction(const PointerEvent& down) { startDrawAction(down); }
    [[nodiscard]] bool isTooSmall(FGraphic& graphic) const override;
};
