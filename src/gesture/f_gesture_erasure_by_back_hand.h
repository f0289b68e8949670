#pragma once

#include "gesture/f_gesture.h"

// Placeholder child of the shape and text gestures; consumes nothing.
class FGestureErasureByBackHand : public FGesture {};
