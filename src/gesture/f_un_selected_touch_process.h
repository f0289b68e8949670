#pragma once

#include "gesture/pointer_event.h"

class FGestureSelect;

// The pointer while nothing is selected: draws the lasso.
class FUnSelectedTouchProcess {
public:
    explicit FUnSelectedTouchProcess(FGestureSelect& parent);

    FGestureSelect& parent;
    // The pointer that draws the lasso; -1 when none does.
    int trackedPointer = -1;

    // Events carry canvas positions.
    bool onTouchDown(const PointerEvent& event);
    bool onTouchMove(const PointerEvent& event);
    bool onTouchUp();
    void stop();
};
