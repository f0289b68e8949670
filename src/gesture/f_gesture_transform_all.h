#pragma once

#include "gesture/f_gesture.h"

// Placeholder child of the shape, text and selection gestures; consumes nothing.
class FGestureTransformAll : public FGesture {};
