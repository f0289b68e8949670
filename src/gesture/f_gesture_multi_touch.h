#pragma once

#include "gesture/f_gesture_draw_trace.h"

// The pen and marker tool: the freehand pen under its own tool index.
class FGestureMultiTouch : public FGestureDrawTrace {};
