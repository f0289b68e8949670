#pragma once

#include <QString>
#include <any>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/dirty_rect.h"

class FAction;
class FPage;
class FUserInfo;
class KIVDrawerMessage;

using FActionPtr = std::shared_ptr<FAction>;

// The loosely typed argument of start, doing and end: each kind defines what it accepts (a pen
// point, a point, a matrix, a map...) and reads it with std::any_cast; an empty value is "none".
using FActionArg = std::any;

// Every change of a page's graphics is an action. The template operations (start, doing, end,
// undo, redo, invalidate, async) check the state, set it, run the kind's hook and post the base's
// drawer messages; the drawers later call the update operations, which apply a step to the
// graphics and return the area to repaint. Actions are always held by shared_ptr (hooks post
// messages that carry the action), so create them with std::make_shared and post nothing from a
// constructor.
class FAction : public std::enable_shared_from_this<FAction> {
public:
    static constexpr int kStateUnset = 0;
    static constexpr int kStateStarted = 1;
    static constexpr int kStateEnded = 2;
    static constexpr int kStateRedone = 4;
    static constexpr int kStateInvalidated = 5;

    explicit FAction(const std::shared_ptr<FPage>& page);
    virtual ~FAction();
    FAction(const FAction&) = delete;
    FAction& operator=(const FAction&) = delete;

    // Null while unset; the empty text is a set (empty) id.
    QString id;
    // The page outlives its actions in normal use; a replaced page manager can drop it first.
    std::weak_ptr<FPage> page;
    int state = kStateUnset;
    std::shared_ptr<FUserInfo> userInfo;
    bool sendToRemote = true;
    // The author key the history filed this action under (set by FActionManager::addAction), so
    // it is found again even when the author object changes afterwards.
    std::optional<QString> historyKey;
    // Unique in the process: the key under which this action hides graphics (FGraphic::hideBy).
    const std::uint64_t hiderKey;

    [[nodiscard]] std::shared_ptr<FPage> getPage() const { return page.lock(); }
    // The author's veskNumber, "" for an action without author.
    [[nodiscard]] QString authorKey() const;

    [[nodiscard]] virtual int getType() const = 0;

    // Template operations.
    void start(const FActionArg& arg = {});
    void doing(const FActionArg& arg = {});
    void end(const FActionArg& arg = {});
    void undo();
    void redo();
    void invalidate();
    void async();

    // Gives up what the action holds (paths, copies, lists); run for discarded redo actions.
    virtual void release();

    // Drawer-side updates: run by the action's drawer when it handles the matching message. Each
    // applies the step and returns the dirty rectangle in drawer pixels, or none.
    virtual std::optional<DirtyRect> updateStart();
    virtual std::optional<DirtyRect> updateDoing();
    virtual std::optional<DirtyRect> updateEnd();
    virtual std::optional<DirtyRect> updateUndo();
    virtual std::optional<DirtyRect> updateRedo();
    virtual std::optional<DirtyRect> updateInvalidate();

    // Whether the history refuses to file this action (a delete that already removes its graphics).
    [[nodiscard]] virtual bool refusedByHistory() const;

    // Posts a message on the page's painter as it is at this moment; dropped when the page has none.
    void requestDraw(const std::shared_ptr<KIVDrawerMessage>& message) const;
    // The typed self-reference for payloads.
    [[nodiscard]] FActionPtr self() { return shared_from_this(); }

protected:
    // Per-kind hooks; each posts the kind's own drawer messages.
    virtual void onStart(const FActionArg& arg);
    virtual void onDoing(const FActionArg& arg);
    virtual void onEnd(const FActionArg& arg);
    virtual void onUndo();
    virtual void onRedo();
    virtual void onInvalidate();
    virtual void onAsync(const FActionArg& arg);

    // The base's messages.
    void postClearItemStatus();
    void postUndoRedoItemStatus();
    void postSendRemoteAction();
};
