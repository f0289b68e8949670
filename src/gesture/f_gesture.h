#pragma once

#include <memory>
#include <vector>

class FPage;
class FUserInfo;
class FGesture;
using FGesturePtr = std::shared_ptr<FGesture>;

// A pointer-event gesture: one tool of a user's dispatcher, possibly with child gestures.
class FGesture {
public:
    FGesture();
    virtual ~FGesture();
    FGesture(const FGesture&) = delete;
    FGesture& operator=(const FGesture&) = delete;

    std::vector<FGesturePtr> childGestures;
    bool enable = true;
    std::shared_ptr<FPage> page;
    // A copy of the dispatcher's user, given by FGestureDispatcher::addGesture.
    std::shared_ptr<FUserInfo> userInfo;

    // The gesture becomes the active tool.
    virtual void start() {}
    // The gesture stops being the active tool, or its work is cut short.
    virtual void stop() {}
};
