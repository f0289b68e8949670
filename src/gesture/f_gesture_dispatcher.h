#pragma once

#include <memory>
#include <vector>

#include "gesture/f_gesture.h"

class QObject;
class FPage;
class FUserInfo;

// A user's tools: one gesture per tool index, and the index of the active one.
class FGestureDispatcher {
public:
    FGestureDispatcher();
    ~FGestureDispatcher();
    FGestureDispatcher(const FGestureDispatcher&) = delete;
    FGestureDispatcher& operator=(const FGestureDispatcher&) = delete;

    int currentEnableGestureIndex = -1;
    std::vector<FGesturePtr> gestures;
    std::vector<FGesturePtr> preGestures;
    std::shared_ptr<FUserInfo> userInfo;

    // Gives the gesture a clone of `userInfo` (none without a user) and appends it; duplicates
    // are not checked.
    void addGesture(const FGesturePtr& gesture);

    // The gesture at currentEnableGestureIndex, or none when the index is outside the list.
    [[nodiscard]] FGesturePtr activeGesture() const;

    // Attaches the page to every gesture, then to every pre-gesture.
    void attachPage(const std::shared_ptr<FPage>& page);
    // Switches the tool; true when the gesture at `index` was activated.
    bool setActiveGesture(int index);
    // Stops and disables the active gesture; its index stays current.
    void stopGesture();
    // Routes one event: pre-gestures first, then the active gesture and its children.
    bool onTouchEvent(const PointerEvent& event, QObject* context = nullptr);
};
