#pragma once

#include "gesture/drag_shape_gesture.h"

// The pentagon tool; dropped when the outline is under 50 px, both coordinates measured by the
// drawer width.
class FGestureDrawPentagon : public DragShapeGesture {
public:
    FGestureDrawPentagon();

    void startDrawPentagonAction(const PointerEvent& down) { startDrawAction(down); }
    [[nodiscard]] bool isTooSmall(FGraphic& graphic) const override;
};
