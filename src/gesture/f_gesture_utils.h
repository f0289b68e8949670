#pragma once

#include <QPointF>

#include "gesture/pointer_event.h"
#include "graphic/pen/pen_point.h"

// Process-wide gesture helper, made on first use.
class FGestureUtils {
public:
    [[nodiscard]] static FGestureUtils& getInstance();

    // A window position in relative units of the canvas, with the drawer size and canvas offset
    // of this moment; 0 on an axis whose drawer side is not positive.
    [[nodiscard]] static QPointF normalize(QPointF windowPosition);
    // The pen point of an event: normalised position, whole milliseconds, pressure, tool type 1.
    [[nodiscard]] static PenPoint penPointOf(const PointerEvent& event);

private:
    FGestureUtils() = default;
};
