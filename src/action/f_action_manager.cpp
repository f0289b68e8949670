/*
 * Keeps the undo and redo lists of a page, one pair per author, and tells the delegate what the
 * local user can undo, redo or clear. addAction files an action at the back of its author's undo
 * list; undoing moves it to the front of the redo list and redoing moves it back. A newly filed
 * action empties that author's redo list. The set of ids beside the lists turns away duplicates
 * and speeds up lookups, so it has to be kept in step when actions are filed or removed. The undo
 * and redo calls do not report the new status themselves; that takes a separate status call.
 */
#include "action/f_action_manager.h"

#include <algorithm>
#include <exception>

#include "action/f_action.h"
#include "action/f_action_listener.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "message/drawer_message_sink.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "platform/wb_clock.h"
#include "platform/wb_log.h"

namespace {

FUserInfoPtr localUser() { return GlobalDataManager::instance().currentUserInfo; }

// Matches by pointer, not by id: another action object with the same id is left in the list.
template <class List>
bool eraseFirst(List& list, const std::shared_ptr<FAction>& action) {
    const auto it = std::find(list.begin(), list.end(), action);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

}  // namespace

FActionManager::FActionManager(FPage* owner) : page(owner) {}

std::shared_ptr<FPage> FActionManager::sharedPage() const {
    // shared_from_this needs the page to be held by a shared_ptr already, so this must not be
    // reached while the page is still being constructed.
    return page ? page->shared_from_this() : nullptr;
}

FUserActionQueue* FActionManager::findQueue(const QString& key) const {
    for (const auto& [author, queue] : userQueues) {
        if (author == key) {
            return queue.get();
        }
    }
    return nullptr;
}

// Makes the queue on first use. The queues sit behind unique_ptr, so a reference or pointer to one
// stays valid when userQueues grows, which the undo and redo code relies on while hooks run.
FUserActionQueue& FActionManager::queueFor(const QString& key) {
    if (auto* queue = findQueue(key)) {
        return *queue;
    }
    userQueues.emplace_back(key, std::make_unique<FUserActionQueue>());
    return *userQueues.back().second;
}

// Answers whether the action may be added, so true means it is not yet in the list. Asking has a
// side effect: the author's queue is made if there was none. An empty id is never entered in
// actionIds by addAction, so such actions do not count as duplicates of each other.
bool FActionManager::isAdded2List(const std::shared_ptr<FAction>& action) {
    if (!action) {
        return false;
    }
    auto& queue = queueFor(action->authorKey());
    if (!action->id.isNull() && queue.actionIds.contains(action->id)) {
        WbLog::log(QStringLiteral("Action with ID ") + action->id +
                   QStringLiteral(" already exists, skipping."));
        return false;
    }
    return !action->refusedByHistory();
}

bool FActionManager::addAction(const std::shared_ptr<FAction>& action) {
    if (!isAdded2List(action)) {
        return false;
    }
    if (!action->userInfo) {
        WbLog::log(QStringLiteral("---f FActionManager: action without author filed under \"\": ") +
                   action->id);
    }
    const QString key = action->authorKey();
    auto& queue = queueFor(key);
    // A new action ends the chance to redo. The painter gets its own copy of the list before the
    // clear, so the dropped actions stay alive until it has handled the message. Their ids stay in
    // actionIds, and an action with one of those ids is still refused afterwards.
    if (!queue.redoList.empty()) {
        if (page != nullptr && page->painter != nullptr) {
            auto data = std::make_shared<UpdateGraphicData>();
            data->actions.assign(queue.redoList.begin(), queue.redoList.end());
            data->p = sharedPage();
            page->painter->requestDraw(
                std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::update_graphic, data));
        }
        queue.redoList.clear();
    }
    // Makes room before adding: with maxUndo 3 and three actions filed, the oldest goes and the
    // new one becomes the third. The list is checked for being empty because a limit of 0 would
    // otherwise pop from an empty list.
    if (static_cast<qint64>(queue.undoList.size()) >= maxUndo && !queue.undoList.empty()) {
        queue.undoList.pop_front();
    }
    queue.undoList.push_back(action);
    if (!action->id.isEmpty()) {
        queue.actionIds.insert(action->id);
    }
    // Remembers the queue used, so removeAction still finds the action if its author information
    // changes later.
    action->historyKey = key;
    return true;
}

void FActionManager::removeAction(const std::shared_ptr<FAction>& action) {
    if (!action) {
        return;
    }
    // An action that was never filed has no historyKey and is looked for under its current author.
    auto* queue = findQueue(action->historyKey.value_or(action->authorKey()));
    if (queue == nullptr) {
        return;
    }
    if (!action->id.isNull()) {
        // Freeing the id lets an action with the same id be filed again.
        queue->actionIds.remove(action->id);
    }
    if (!eraseFirst(queue->undoList, action)) {
        eraseFirst(queue->redoList, action);
    }
}

// Works on the local user's queue alone; without a local user, or with nothing to undo, it reports
// failure with a null id.
FUndoActionResult FActionManager::undoAction() {
    const auto user = localUser();
    auto* queue = user ? findQueue(user->veskNumber) : nullptr;
    if (queue == nullptr || queue->undoList.empty()) {
        return {false, QString()};
    }
    auto action = queue->undoList.back();
    // While undo() runs the action is in neither list; it joins the redo list once the hook has
    // returned.
    queue->undoList.pop_back();
    action->undo();
    // The front of the redo list is the latest undone. After A, B, C, two undos leave undo [A] and
    // redo [B, C], so the next redo brings back B and the one after it C.
    queue->redoList.push_front(action);
    return {true, action->id, action};
}

FRedoActionResult FActionManager::redoAction() {
    const auto user = localUser();
    auto* queue = user ? findQueue(user->veskNumber) : nullptr;
    if (queue == nullptr || queue->redoList.empty()) {
        return {false, QString()};
    }
    auto action = queue->redoList.front();
    queue->redoList.pop_front();
    action->redo();
    queue->undoList.push_back(action);
    return {true, action->id, action};
}

FUndoActionResult FActionManager::undoActionById(const QString& actionId) {
    // Keys are copied first: an undo hook may file actions and so add queues.
    std::vector<QString> keys;
    for (const auto& entry : userQueues) {
        keys.push_back(entry.first);
    }
    for (const auto& key : keys) {
        auto result = undoActionWithUserId(key, actionId);
        if (result.success) {
            return result;
        }
    }
    return {false, actionId};
}

FRedoActionResult FActionManager::redoActionById(const QString& actionId) {
    std::vector<QString> keys;
    for (const auto& entry : userQueues) {
        keys.push_back(entry.first);
    }
    for (const auto& key : keys) {
        auto result = redoActionWithUserId(key, actionId);
        if (result.success) {
            return result;
        }
    }
    return {false, actionId};
}

FUndoActionResult FActionManager::undoActionWithUserId(const QString& userId, const QString& actionId) {
    // The queue of actions without an author has an empty key, so undoActionById passes over it
    // too.
    if (userId.isEmpty()) {
        return {false, actionId};
    }
    auto* queue = findQueue(userId);
    if (queue == nullptr) {
        return {false, actionId};
    }
    // Searches from the newest, and the action need not be the last one: undoing B in [A, B, C]
    // leaves [A, C].
    for (auto it = queue->undoList.rbegin(); it != queue->undoList.rend(); ++it) {
        if ((*it)->id == actionId && !(*it)->id.isNull()) {
            auto action = *it;
            // erase needs a forward iterator, and base() of a reverse iterator points one element
            // past it, hence the step with std::next. The erase ends the use of the iterator,
            // which is why the action is copied out first and the loop is left by returning.
            queue->undoList.erase(std::next(it).base());
            action->undo();
            queue->redoList.push_front(action);
            return {true, action->id, action};
        }
    }
    return {false, actionId};
}

FRedoActionResult FActionManager::redoActionWithUserId(const QString& userId, const QString& actionId) {
    auto* queue = findQueue(userId);
    if (queue == nullptr) {
        return {false, actionId};
    }
    for (auto it = queue->redoList.begin(); it != queue->redoList.end(); ++it) {
        if ((*it)->id == actionId && !(*it)->id.isNull()) {
            auto action = *it;
            queue->redoList.erase(it);
            action->redo();
            queue->undoList.push_back(action);
            return {true, action->id, action};
        }
    }
    return {false, actionId};
}

std::shared_ptr<FAction> FActionManager::getActionById(const QString& id) const {
    if (id.isNull()) {
        return nullptr;
    }
    // Newest first (an id is in one list of one queue at most): what is looked up is mostly what
    // was just done or undone, and a long history would otherwise be walked from its start.
    for (const auto& entry : userQueues) {
        // The id set rules out a whole queue without walking its lists. An empty id is not kept in
        // the set, so for that one the lists themselves are searched.
        if (!id.isEmpty() && !entry.second->actionIds.contains(id)) continue;
        for (const auto& action : entry.second->redoList) {
            if (action->id == id) return action;
        }
        for (auto it = entry.second->undoList.rbegin(); it != entry.second->undoList.rend(); ++it) {
            if ((*it)->id == id) return *it;
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<FAction>> FActionManager::getActions() const {
    std::vector<std::shared_ptr<FAction>> actions;
    for (const auto& entry : userQueues) {
        actions.insert(actions.end(), entry.second->undoList.begin(), entry.second->undoList.end());
    }
    for (const auto& entry : userQueues) {
        actions.insert(actions.end(), entry.second->redoList.begin(), entry.second->redoList.end());
    }
    return actions;
}

// Other authors' changes cannot alter what the local user may undo or redo, so a different userId
// is ignored.
void FActionManager::updateActionStatus(const QString& userId) {
    const auto user = localUser();
    if (delegate.expired() || !user || userId != user->veskNumber) {
        return;
    }
    reportStatus(true);
}

// Reports both states even when unchanged, for a listener that has to be brought up to date.
void FActionManager::forceUpdateActionStatus() {
    if (delegate.expired() || !localUser()) {
        return;
    }
    reportStatus(false);
}

void FActionManager::reportStatus(bool onlyChanges) {
    const auto listener = delegate.lock();
    const auto user = localUser();
    if (!listener || !user || page == nullptr) {
        return;
    }
    // A local user who has done nothing yet gets an empty queue here and is reported as unable to
    // undo or redo.
    auto& queue = queueFor(user->veskNumber);
    const auto self = sharedPage();
    const bool canUndo = !queue.undoList.empty();
    // The page's flags hold what was last reported, and are updated after the listener returns; a
    // listener reading them during the call still sees the previous value.
    if (!onlyChanges || canUndo != page->undoEnabled) {
        listener->onUndoActionChanged(self, canUndo);
        page->undoEnabled = canUndo;
    }
    const bool canRedo = !queue.redoList.empty();
    if (!onlyChanges || canRedo != page->redoEnabled) {
        listener->onRedoActionChanged(self, canRedo);
        page->redoEnabled = canRedo;
    }
}

void FActionManager::updateClearItemStatus() {
    // The check has no waiting point: it completes, report included, before this returns, so a
    // newer request can never find an older one pending.
    _checkClearStatus();
}

void FActionManager::_checkClearStatus() {
    try {
        const auto user = localUser();
        const bool isOwner = user && user->roleType == FRoleType::owner;
        const QString me = user ? user->veskNumber : QString();
        bool canClear = false;
        if (page != nullptr && page->graphicManager) {
            // One graphic that may be cleared is enough, so the loop stops at the first. Hidden
            // graphics and those of kind 3 do not count. An owner may clear anyone's graphics,
            // others just their own.
            const auto& list = page->graphicManager->drawingList;
            for (qsizetype i = 0; i < list.size() && !canClear; ++i) {
                const auto& graphic = list[i];
                if (!graphic || graphic->kind == 3 || !graphic->visible) {
                    continue;
                }
                if (isOwner) {
                    canClear = true;
                } else {
                    // A graphic without author counts as an author with no number.
                    const QString author = graphic->userInfo ? graphic->userInfo->veskNumber : QString();
                    // With no local user, a graphic counts when it has no author either; with one,
                    // a graphic without an author does not count, even if the user's number is
                    // empty.
                    canClear = user ? (graphic->userInfo && author == me) : !graphic->userInfo;
                }
            }
        }
        if (const auto listener = delegate.lock()) {
            // Reported on each check, whether or not the answer changed.
            listener->onClearStatusChanged(sharedPage(), canClear);
        }
        WbLog::log("Clear item status updated.");
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("Clear item status update task was cancelled. ") +
                   QString::fromUtf8(e.what()));
    }
}

void FActionManager::sendAction2Remote(const std::shared_ptr<FAction>& action) {
    const auto listener = delegate.lock();
    if (!listener) {
        WbLog::log(QStringLiteral("FActionManager 注意了，delegate是空"));
        return;
    }
    listener->onSendAction2Remote(sharedPage(), action, WbClock::nowMs());
}

// Empties the history without undoing anything and without reporting; the page's undo and redo
// flags keep their last values until a status call follows.
void FActionManager::clearAll() {
    shutdown();
    for (auto& entry : userQueues) {
        entry.second->actionIds.clear();
        entry.second->undoList.clear();
        entry.second->redoList.clear();
    }
    userQueues.clear();
}

void FActionManager::shutdown() {
    // The clear check runs to its end inside updateClearItemStatus, so nothing is ever pending.
}
