#pragma once

#include <QColor>

#include "gesture/f_gesture.h"
#include "graphic/f_shape_transparent_type.h"

// Base of the drawing, eraser and text gestures: the tool properties, which the toolbar bridge
// writes into the active gesture and the gesture reads at each pointer-down.
class FGestureTrace : public FGesture {
public:
    FGestureTrace();

    int alpha = 255;
    // PenType code of the freehand pen (2: the bezier pen).
    int penType = 2;
    QColor color = QColor(0, 0, 0, 0);
    // Stroke width in whiteboard pixels, or the text tool's font size.
    double size = 25.0;
    FShapeTransparentType transparentType = FShapeTransparentType::fullyTransparent;

    // Consulted while a stroke is configured; every pen counts as big.
    [[nodiscard]] bool checkIsBigPen(const PointerEvent& event) const;
};
