/*
 * Gives every event the same pen answer, whatever its pressure or device.
 */
#include "gesture/f_gesture_trace.h"

FGestureTrace::FGestureTrace() = default;

bool FGestureTrace::checkIsBigPen(const PointerEvent&) const { return true; }
