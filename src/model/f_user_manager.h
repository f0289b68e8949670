#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "model/f_userinfo.h"

class FGesture;
class FGestureDispatcher;
class SelectedGraphicController;

// The local user of a screen, and the filling of that user's tools.
class UserManager {
public:
    // Builds the fifteen tool gestures in tool-index order (0 draw trace ... 14 select) and adds
    // `controller` as a listener of the select gesture. Registered once by the gesture code.
    using GestureSetFactory = std::function<std::vector<std::shared_ptr<FGesture>>(
        QObject* context, SelectedGraphicController* controller)>;

    // The placeholder user: number "", owner, nick name "".
    UserManager();

    std::shared_ptr<FUserInfo> currentUserInfo;

    // Overwrites the five fields of the same currentUserInfo object in place.
    void setCurrentUserInfo(const QString& nickName, const QString& veskNumber, FRoleType roleType,
                            const QString& sessionId, const QString& ownerVeskNumber);

    // Gives the current user's dispatcher a new user (number, role, nick name of the current
    // user; not remote) and refills it with the tool gestures.
    void setDispatcherUserInfo(QObject* context, SelectedGraphicController* controller);

    // Adds the gestures of the registered set to `dispatcher`, after emptying its gesture lists
    // so tool indices always address the gestures of the latest user. Without a registered set
    // nothing is added.
    void _initGestureDispatcher(QObject* context, FGestureDispatcher& dispatcher,
                                SelectedGraphicController* controller);

    // "JoinWhiteBoard": `user` becomes the current user (here and in GlobalDataManager) and its
    // dispatcher gets the tool gestures. The previous user's dispatcher is stopped and returned, so
    // the caller drops it from its registered dispatchers; dispatchers do not pile up over
    // Join/Leave cycles. Null when there was none.
    std::shared_ptr<FGestureDispatcher> joinWhiteBoard(const std::shared_ptr<FUserInfo>& user, QObject* context,
                                                       SelectedGraphicController* controller);

    static void setGestureSetFactory(GestureSetFactory factory);
    [[nodiscard]] static bool hasGestureSetFactory();
};
