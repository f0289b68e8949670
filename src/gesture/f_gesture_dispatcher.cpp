/*
 * Routes pointer events to one active gesture, chosen by index, after the preGestures have had the
 * chance to consume them. Switching stops and disables the old gesture before the new one is
 * enabled and started.
 */
#include "gesture/f_gesture_dispatcher.h"

#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "platform/wb_log.h"

FGestureDispatcher::FGestureDispatcher() = default;

FGestureDispatcher::~FGestureDispatcher() = default;

void FGestureDispatcher::addGesture(const FGesturePtr& gesture) {
    if (!gesture) {
        return;
    }
    // Each gesture gets its own clone at this moment, so userInfo has to be set before gestures
    // are added.
    gesture->userInfo = userInfo ? userInfo->clone() : nullptr;
    gestures.push_back(gesture);
}

FGesturePtr FGestureDispatcher::activeGesture() const {
    if (currentEnableGestureIndex < 0 || currentEnableGestureIndex >= static_cast<int>(gestures.size())) {
        return nullptr;
    }
    return gestures[static_cast<size_t>(currentEnableGestureIndex)];
}

void FGestureDispatcher::attachPage(const std::shared_ptr<FPage>& page) {
    for (const FGesturePtr& gesture : gestures) {
        gesture->attachPage(page);
    }
    for (const FGesturePtr& gesture : preGestures) {
        gesture->attachPage(page);
    }
}

bool FGestureDispatcher::setActiveGesture(int index) {
    WbLog::log(QStringLiteral("=== active %1").arg(index));
    if (index == currentEnableGestureIndex) {
        return false;
    }
    if (FGesturePtr current = activeGesture()) {
        current->stop();
        // Disabling an enabled gesture calls stop() again, so stop() must bear being called twice.
        current->setEnable(false);
    }
    if (index < 0 || index >= static_cast<int>(gestures.size())) {
        return false;
    }
    currentEnableGestureIndex = index;
    const FGesturePtr& next = gestures[static_cast<size_t>(index)];
    next->setEnable(true);
    // Needed because a gesture is enabled by default: setEnable(true) then changes nothing and
    // does not start it. For a gesture disabled by an earlier switch, start() runs twice.
    next->start();
    return true;
}

void FGestureDispatcher::stopGesture() {
    WbLog::log(QStringLiteral("=== stop"));
    if (FGesturePtr current = activeGesture()) {
        current->stop();
        current->setEnable(false);
    }
}

bool FGestureDispatcher::onTouchEvent(const PointerEvent& event, QObject* context) {
    for (const FGesturePtr& gesture : preGestures) {
        // Asks just the gesture's own handler, whatever its enable flag; its children are not
        // reached from here.
        if (gesture->onTouchEvent(event, context)) {
            return true;
        }
    }
    FGesturePtr active = activeGesture();
    if (!active) {
        WbLog::log(QStringLiteral("---f currentEnableGestureIndex 为 -1"));
        return false;
    }
    WbLog::log(QStringLiteral("---f 进入到 gesture.dispatchEvent"));
    return active->dispatchEvent(event, context);
}
