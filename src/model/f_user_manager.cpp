/*
 * Switches the local user of a screen and fills that user's dispatcher with tools. A join stops
 * the old dispatcher, installs the new user here and in GlobalDataManager, and then rebuilds the
 * gesture lists. The gestures come from one process-wide factory, which has to be registered
 * before the join, or the lists stay empty.
 */
#include "model/f_user_manager.h"

#include "gesture/f_gesture.h"
#include "gesture/f_gesture_dispatcher.h"
#include "model/f_global_data_manager.h"

namespace {
// A function-local static is built on first use, so registration works even during static
// initialisation of another source file.
UserManager::GestureSetFactory& gestureSetFactory() {
    static UserManager::GestureSetFactory factory;
    return factory;
}
}  // namespace

UserManager::UserManager() : currentUserInfo(FUserInfo::create(QString(), FRoleType::owner, QString())) {}

void UserManager::setCurrentUserInfo(const QString& nickName, const QString& veskNumber, FRoleType roleType,
                                     const QString& sessionId, const QString& ownerVeskNumber) {
    // Written in place so that other holders of this object see the change. The dispatcher's
    // userInfo is a separate object and keeps its old values until setDispatcherUserInfo runs.
    currentUserInfo->nickName = nickName;
    currentUserInfo->veskNumber = veskNumber;
    currentUserInfo->roleType = roleType;
    currentUserInfo->sessionId = sessionId;
    currentUserInfo->ownerVeskNumber = ownerVeskNumber;
}

void UserManager::setDispatcherUserInfo(QObject* context, SelectedGraphicController* controller) {
    FGestureDispatcher& dispatcher = *currentUserInfo->gestureDispatcher();
    // Session id and owner number are not passed on, so they are empty in the dispatcher's user.
    dispatcher.userInfo = FUserInfo::create(currentUserInfo->veskNumber, currentUserInfo->roleType,
                                            currentUserInfo->nickName, false);
    _initGestureDispatcher(context, dispatcher, controller);
}

void UserManager::_initGestureDispatcher(QObject* context, FGestureDispatcher& dispatcher,
                                         SelectedGraphicController* controller) {
    // A second join (possibly as another identity) must not leave tool indices 0..14 on the
    // gestures of the first user.
    dispatcher.gestures.clear();
    dispatcher.preGestures.clear();
    const GestureSetFactory& factory = gestureSetFactory();
    if (!factory) {
        return;
    }
    for (const auto& gesture : factory(context, controller)) {
        dispatcher.addGesture(gesture);
    }
}

std::shared_ptr<FGestureDispatcher> UserManager::joinWhiteBoard(const std::shared_ptr<FUserInfo>& user,
                                                                QObject* context,
                                                                SelectedGraphicController* controller) {
    // Taken before currentUserInfo is replaced, since the old dispatcher is reachable only through
    // the old user.
    std::shared_ptr<FGestureDispatcher> previous = currentUserInfo ? currentUserInfo->gestureDispatcher() : nullptr;
    if (previous) {
        // Ends whatever the old tool had running (a stroke, an open text, a selection).
        previous->stopGesture();
    }
    if (user) currentUserInfo = user;
    GlobalDataManager::instance().currentUserInfo = currentUserInfo;
    setDispatcherUserInfo(context, controller);
    // When the same user joins again, or `user` is null, the old dispatcher is still the live one.
    // Null is returned then, so the caller does not drop a dispatcher in use.
    return previous == currentUserInfo->gestureDispatcher() ? nullptr : previous;
}

void UserManager::setGestureSetFactory(GestureSetFactory factory) {
    gestureSetFactory() = std::move(factory);
}

bool UserManager::hasGestureSetFactory() { return static_cast<bool>(gestureSetFactory()); }
