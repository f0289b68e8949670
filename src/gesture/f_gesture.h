#pragma once

#include <memory>
#include <vector>

#include "gesture/pointer_event.h"

class QObject;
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

    // The gesture's own handling of one event; true when consumed. `context` is the screen's
    // build context on pointer-down events and null on all others.
    virtual bool onTouchEvent(const PointerEvent& event, QObject* context) { return false; }
    // The gesture becomes the active tool; safe to call twice in a row.
    virtual void start() {}
    // The gesture stops being the active tool, or its work is cut short; the base stops every
    // child. Safe to call twice in a row.
    virtual void stop();

    // A change stops an enabled gesture or starts a disabled one, then stores the value.
    void setEnable(bool value);
    // Stores the page here and in every child, recursively.
    void attachPage(const std::shared_ptr<FPage>& newPage);
    void addChildGesture(const FGesturePtr& child);
    // Own handling first, then the enabled children, depth first.
    bool dispatchEvent(const PointerEvent& event, QObject* context);
    bool dispatchTouchEvent2Child(const PointerEvent& event, QObject* context);
};
