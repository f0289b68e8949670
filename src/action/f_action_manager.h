#pragma once

#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "action/f_redo_action_result.h"
#include "action/f_undo_action_result.h"
#include "action/f_user_action_queue.h"

class FAction;
class FActionListener;
class FPage;

// A page's history: one undo and one redo list per author (keyed by veskNumber, "" for an action
// without author). Reports the local user's undo/redo availability and the clear availability to
// its delegate, and hands ended actions to it for sending.
class FActionManager {
public:
    // `page` owns this manager.
    explicit FActionManager(FPage* page);

    // Authors in the order they first appeared.
    std::vector<std::pair<QString, std::unique_ptr<FUserActionQueue>>> userQueues;
    int maxUndo = 2147483647;
    FPage* page;
    // The page manager; none until it takes the page.
    std::weak_ptr<FActionListener> delegate;

    // Files an action under its author; false when it was refused (duplicate id, refused kind).
    bool addAction(const std::shared_ptr<FAction>& action);
    [[nodiscard]] bool isAdded2List(const std::shared_ptr<FAction>& action);
    void removeAction(const std::shared_ptr<FAction>& action);

    FUndoActionResult undoAction();
    FRedoActionResult redoAction();
    FUndoActionResult undoActionById(const QString& actionId);
    FRedoActionResult redoActionById(const QString& actionId);
    FUndoActionResult undoActionWithUserId(const QString& userId, const QString& actionId);
    FRedoActionResult redoActionWithUserId(const QString& userId, const QString& actionId);

    [[nodiscard]] std::shared_ptr<FAction> getActionById(const QString& id) const;
    // Every author's undo list, then every author's redo list, in queue order.
    [[nodiscard]] std::vector<std::shared_ptr<FAction>> getActions() const;

    void updateActionStatus(const QString& userId);
    void forceUpdateActionStatus();
    void updateClearItemStatus();
    void sendAction2Remote(const std::shared_ptr<FAction>& action);
    void clearAll();
    void shutdown();

    [[nodiscard]] FUserActionQueue* findQueue(const QString& key) const;

private:
    FUserActionQueue& queueFor(const QString& key);
    void _checkClearStatus();
    void reportStatus(bool onlyChanges);
    [[nodiscard]] std::shared_ptr<FPage> sharedPage() const;
};
