/*
 * Drives an action through its steps: a public step checks and sets the state, calls the kind's
 * virtual hook, then sends status messages to the painter of the owning page. Invalidation is
 * final, since start, doing, end, undo, redo and async return early once that state is set. The
 * update methods and hooks here are empty defaults, so a kind overrides just the steps it
 * supports. The page is held weakly, so a message is dropped once the page or its painter is gone.
 */
#include "action/f_action.h"

#include <atomic>

#include "message/drawer_message_sink.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "message/kiv_drawer_send_action_msg.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"

namespace {
// The atomic pre-increment gives actions created on different threads distinct keys; the first key
// is 1, the next 2.
std::uint64_t nextHiderKey() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}
}  // namespace

FAction::FAction(const std::shared_ptr<FPage>& owner) : page(owner), hiderKey(nextHiderKey()) {}

FAction::~FAction() = default;

QString FAction::authorKey() const { return userInfo ? userInfo->veskNumber : QString(QLatin1String("")); }

void FAction::start(const FActionArg& arg) {
    if (state == kStateInvalidated) {
        return;
    }
    state = kStateStarted;
    onStart(arg);
}

void FAction::doing(const FActionArg& arg) {
    if (state == kStateInvalidated) {
        return;
    }
    // This also applies after an end: the state goes back from 2 to 1, so a later end runs in full
    // again.
    state = kStateStarted;
    onDoing(arg);
}

void FAction::end(const FActionArg& arg) {
    // A second end in a row does nothing, so the remote message is not sent twice; after a redo
    // (state 4) an end would run again.
    if (state == kStateEnded || state == kStateInvalidated) {
        return;
    }
    state = kStateEnded;
    onEnd(arg);
    postClearItemStatus();
    postUndoRedoItemStatus();
    if (sendToRemote) {
        postSendRemoteAction();
    }
}

void FAction::undo() {
    if (state == kStateInvalidated) {
        return;
    }
    // The state stays as it was, so an ended action that is undone still counts as ended.
    onUndo();
    postClearItemStatus();
    postUndoRedoItemStatus();
}

void FAction::redo() {
    if (state == kStateInvalidated) {
        return;
    }
    state = kStateRedone;
    onRedo();
    postClearItemStatus();
    postUndoRedoItemStatus();
}

void FAction::invalidate() {
    state = kStateInvalidated;
    onInvalidate();
    postClearItemStatus();
    postUndoRedoItemStatus();
}

void FAction::async() {
    if (state == kStateInvalidated) {
        return;
    }
    // The hook gets an empty argument; the state is not changed and nothing is sent to the remote
    // side.
    onAsync(FActionArg{});
    postClearItemStatus();
}

void FAction::release() {}

std::optional<DirtyRect> FAction::updateStart() { return std::nullopt; }
std::optional<DirtyRect> FAction::updateDoing() { return std::nullopt; }
std::optional<DirtyRect> FAction::updateEnd() { return std::nullopt; }
std::optional<DirtyRect> FAction::updateUndo() { return std::nullopt; }
std::optional<DirtyRect> FAction::updateRedo() { return std::nullopt; }
std::optional<DirtyRect> FAction::updateInvalidate() { return std::nullopt; }

bool FAction::refusedByHistory() const { return false; }

void FAction::onStart(const FActionArg&) {}
void FAction::onDoing(const FActionArg&) {}
void FAction::onEnd(const FActionArg&) {}
void FAction::onUndo() {}
void FAction::onRedo() {}
void FAction::onInvalidate() {}
void FAction::onAsync(const FActionArg&) {}

void FAction::requestDraw(const std::shared_ptr<KIVDrawerMessage>& message) const {
    const auto owner = page.lock();
    if (!owner) {
        return;
    }
    if (auto* painter = owner->painter) {
        painter->requestDraw(message);
    }
}

void FAction::postClearItemStatus() {
    requestDraw(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::update_clear_item_status, self()));
}

void FAction::postUndoRedoItemStatus() {
    requestDraw(
        std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::update_undo_redo_item_status, self()));
}

void FAction::postSendRemoteAction() {
    const auto owner = page.lock();
    // The 0 merely completes the payload: without a page, requestDraw drops the message.
    requestDraw(
        std::make_shared<KIVDrawerSendActionMsg>(KIVDrawerMessageType::send_remote_action,
                                                 KIVDrawerSendActionData{self(), owner ? owner->resets : 0}));
}
