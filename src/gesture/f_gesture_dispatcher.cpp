#include "gesture/f_gesture_dispatcher.h"

#include "model/f_userinfo.h"

FGestureDispatcher::FGestureDispatcher() = default;

FGestureDispatcher::~FGestureDispatcher() = default;

void FGestureDispatcher::addGesture(const FGesturePtr& gesture) {
    if (!gesture) {
        return;
    }
    gesture->userInfo = userInfo ? userInfo->clone() : nullptr;
    gestures.push_back(gesture);
}

FGesturePtr FGestureDispatcher::activeGesture() const {
    if (currentEnableGestureIndex < 0 || currentEnableGestureIndex >= static_cast<int>(gestures.size())) {
        return nullptr;
    }
    return gestures[static_cast<size_t>(currentEnableGestureIndex)];
}
