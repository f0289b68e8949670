/*
 * Gives gestures a tree: stopping and page attachment run down through the children, while an
 * event goes to the gesture itself first and then to its enabled children until one consumes it.
 */
#include "gesture/f_gesture.h"

#include "model/f_userinfo.h"
#include "page/f_page.h"

FGesture::FGesture() = default;

FGesture::~FGesture() = default;

void FGesture::stop() {
    for (const FGesturePtr& child : childGestures) {
        child->stop();
    }
}

void FGesture::setEnable(bool value) {
    // stop() or start() runs while enable still holds the old value; an unchanged value calls
    // neither.
    if (value != enable) {
        if (enable) {
            stop();
        } else {
            start();
        }
    }
    enable = value;
}

void FGesture::attachPage(const std::shared_ptr<FPage>& newPage) {
    page = newPage;
    for (const FGesturePtr& child : childGestures) {
        child->attachPage(newPage);
    }
}

void FGesture::addChildGesture(const FGesturePtr& child) {
    if (!child) {
        return;
    }
    childGestures.push_back(child);
    // A child added after the page was attached would otherwise miss it.
    if (page) {
        child->attachPage(page);
    }
}

bool FGesture::dispatchEvent(const PointerEvent& event, QObject* context) {
    if (onTouchEvent(event, context)) {
        return true;
    }
    return dispatchTouchEvent2Child(event, context);
}

bool FGesture::dispatchTouchEvent2Child(const PointerEvent& event, QObject* context) {
    for (const FGesturePtr& child : childGestures) {
        // A disabled child shuts off its whole subtree.
        if (!child->enable) {
            continue;
        }
        if (child->onTouchEvent(event, context) || child->dispatchTouchEvent2Child(event, context)) {
            return true;
        }
    }
    return false;
}
