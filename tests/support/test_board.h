#pragma once

#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "action/f_action.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "page/interface/f_on_page_listener.h"
#include "support/fake_screen.h"
#include "ui/f_whiteboard_painter.h"

namespace testsupport {

// Everything the page manager tells its listeners.
class RecordingPageListener : public FOnPageListener {
public:
    struct Sent {
        FPagePtr page;
        FActionPtr action;
        qint64 ts;
    };
    QStringList events;
    std::vector<Sent> sent;

    void onPageSelected(const FPagePtr&, const FPagePtr&) override;
    void onPageUndoEnable(const FPagePtr&, bool enabled) override;
    void onPageRedoEnable(const FPagePtr&, bool enabled) override;
    void onPageClearEnable(const FPagePtr&, bool enabled) override;
    void sendActionDataAsync(const FPagePtr& page, const FActionPtr& action, qint64 timestampMs) override;
};

// Records page selections as "old>new" (page ids, "-" for none) and, when made `withClears`, the
// clear-enable changes as "clear:<id>:<0|1>", in one list; `onSelected` runs after each selection.
class SelectionListener : public FOnPageListener {
public:
    explicit SelectionListener(bool withClears = false) : clears(withClears) {}
    QStringList events;
    std::function<void()> onSelected;

    void onPageSelected(const FPagePtr& oldPage, const FPagePtr& newPage) override;
    void onPageUndoEnable(const FPagePtr&, bool) override {}
    void onPageRedoEnable(const FPagePtr&, bool) override {}
    void onPageClearEnable(const FPagePtr& page, bool enabled) override;
    void sendActionDataAsync(const FPagePtr&, const FActionPtr&, qint64) override {}

private:
    bool clears;
};

// The board model, the action factory and the label colour rotation as a fresh process has them,
// and the drawer-message labels filled.
void resetBoardModel();

// An author: `number`, a role, and the name "n<number>".
[[nodiscard]] FUserInfoPtr author(const QString& number, FRoleType role = FRoleType::participant);

// What a TestBoard is made of, set step by step:
//   TestBoard board(BoardBuilder().pageId("P0").drawerSize({400, 200}).heldQueue());
// By default: a 1920 x 1080 page manager with one selected page "P0" on the painter, the painter
// bound to the board's FakeScreen, no queue, the board model's sizes and user left as they are.
struct BoardBuilder {
    QString firstPageId = QStringLiteral("P0");
    bool pageDelegate = false;
    bool recordListener = false;
    bool painterOnPage = true;
    std::optional<QSize> drawer;
    std::optional<QSize> board;
    std::optional<QSize> content;
    std::optional<QSizeF> canvas;
    bool queue = false;
    FUserInfoPtr localUser;

    // The first page's id.
    BoardBuilder& pageId(const QString& id) {
        firstPageId = id;
        return *this;
    }
    // The page's action manager reports to the page manager (peers and listeners hear of actions).
    BoardBuilder& delegating() {
        pageDelegate = true;
        return *this;
    }
    // A RecordingPageListener on the page manager, its events cleared once the board is made.
    BoardBuilder& listening() {
        recordListener = true;
        return *this;
    }
    // The page is not on the painter (actions then post no drawer messages).
    BoardBuilder& withoutPainterOnPage() {
        painterOnPage = false;
        return *this;
    }
    // The board model's drawer size in pixels.
    BoardBuilder& drawerSize(QSize size) {
        drawer = size;
        return *this;
    }
    // The board model's whiteboard size.
    BoardBuilder& boardSize(QSize size) {
        board = size;
        return *this;
    }
    // The painter gets a content layer of this size.
    BoardBuilder& contentLayer(QSize size) {
        content = size;
        return *this;
    }
    // A queue that holds what is posted until a test drains it.
    BoardBuilder& heldQueue() {
        queue = true;
        return *this;
    }
    // A canvas of this size on the screen: the painter is bound as the screen binds it (its queue
    // reading) and the first (resize) frame is painted.
    BoardBuilder& paintedCanvas(QSizeF size) {
        canvas = size;
        return *this;
    }
    // The local user of the board model.
    BoardBuilder& localAuthor(FUserInfoPtr user) {
        localUser = std::move(user);
        return *this;
    }
};

// A board for tests as its builder says: a page manager, a selected page, a painter bound to a
// fake screen.
struct TestBoard {
    FakeScreen screen;
    FWhiteBoardPainter painter;
    std::shared_ptr<FPageManager> pageManager = std::make_shared<FPageManager>(1920, 1080);
    std::shared_ptr<RecordingPageListener> listener;
    FPagePtr page;
    FUserInfoPtr me;

    explicit TestBoard(const BoardBuilder& builder = BoardBuilder());
    ~TestBoard();
    TestBoard(const TestBoard&) = delete;
    TestBoard& operator=(const TestBoard&) = delete;

    // A page added after the others ("P<n>"), reporting to the page manager when the board does.
    FPagePtr addPage();
    // Hands every waiting message to the painter now, without the queue's pause.
    void drain();
    // Ids waiting in the painter's queue, which is then emptied without handling them.
    std::vector<int> takePosted();

private:
    bool delegating = false;
};

}  // namespace testsupport
