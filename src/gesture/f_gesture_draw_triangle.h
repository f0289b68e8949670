#pragma once

#include "gesture/drag_shape_gesture.h"

// The triangle tool, following only the pointer that went down; dropped when the outline is under
// 30 px, both coordinates measured by the drawer width.
class FGestureDrawTriangle : public DragShapeGesture {
public:
    FGestureDrawTriangle();

    void startDrawTriangleAction(const PointerEvent& down) { startDrawAction(down); }
    [[nodiscard]] bool isTooSmall(FGraphic& graphic) const override;
};
