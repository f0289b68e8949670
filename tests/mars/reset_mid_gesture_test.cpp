// The page on screen is reset (the host's new screen source, or a peer's) while something is being
// drawn on it: whatever the gesture was doing ends with the page, on this board and on the peers
// alike, and what the author draws afterwards is ordinary, undoable work.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "action/f_action_manager.h"
#include "fake_mars_library.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "parser/f_simple_loader4_remote.h"
#include "support/fake_network_info.h"
#include "support/test_board.h"
#include "support/test_support.h"
#include "ui/canvas_text_field.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/f_whiteboard_status.h"
#include "ui/f_whiteboard_status_state.h"
#include "ui/gesture_set_registration.h"

namespace {

using testsupport::waitUntil;

// The owner's board in a session over the fake library, on the real record codecs.
struct Session {
    std::unique_ptr<FWhiteboardStatus> window;
    std::vector<bool> undoFlags;
    qint64 clock = 1000;

    // With `shared`, the session has told the board that it has no history to give, so the board's
    // page is the session's and what it ends goes out at once; otherwise its ended actions wait.
    explicit Session(bool shared = true) {
        fakemars::reset();
        GlobalDataManager::resetForTest();
        registerGestureSet();
        window = std::make_unique<FWhiteboardStatus>(QStringList{});
        window->resize(800, 500);
        window->show();
        EXPECT_TRUE(waitUntil([&] { return s().isWhiteboardReady() && s().framesPainted > 0; }));
        s().marsConnectionFactory = [] { return std::make_unique<MarsConnection>(fakemars::resolver()); };
        s().networkMonitorFactory = [] {
            return std::make_unique<NetworkMonitor>(std::make_unique<testsupport::FakeNetworkInfo>());
        };
        s().hostCallback = [this](const QString& method, const ordered_json& value) {
            if (method == "undoEnableCompleteCallback") undoFlags.push_back(value.get<bool>());
        };
        s().onHostCommand("JoinWhiteBoard",
                          R"({"number":"7","role":0,"nickName":"O","sessionId":"s","owerNumber":"7",)"
                          R"("isInfinity":0,"marsHost":"127.0.0.1:1"})");
        EXPECT_TRUE(s().marsConnection);
        if (shared) shareThePage();
    }
    ~Session() { s().endMarsConnect(); }

    void shareThePage() {
        fakemars::api()->post_status(fakemars::port(), 7);
        EXPECT_TRUE(waitUntil([&] { return s().hasBoardHistory; }));
    }
    FWhiteBoardStatusState& s() const { return window->state(); }
    FPagePtr page() const { return s().currentPage; }

    void event(PointerEvent::Kind kind, double fx, double fy) {
        const QPointF o = s().canvasOrigin();
        PointerEvent e;
        e.kind = kind;
        e.position = QPointF(o.x() + s().canvasSize.width() * fx, o.y() + s().canvasSize.height() * fy);
        e.timeStamp = clock += 20;
        if (kind == PointerEvent::Kind::down) s().onPointerDown(e);
        if (kind == PointerEvent::Kind::move) s().onPointerMove(e);
        if (kind == PointerEvent::Kind::up) s().onPointerUp(e);
    }
    void down(double fx, double fy) { event(PointerEvent::Kind::down, fx, fy); }
    void up(double fx, double fy) { event(PointerEvent::Kind::up, fx, fy); }
    // Moves in `steps` even steps from (x0, y0) to (x1, y1).
    void moves(double x0, double y0, double x1, double y1, int steps = 6) {
        for (int i = 1; i <= steps; ++i)
            event(PointerEvent::Kind::move, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    }
    void stroke(double x0, double x1, double y) {
        down(x0, y);
        moves(x0, y, x1, y);
        up(x1, y);
        settle();
    }
    void settle() const {
        EXPECT_TRUE(waitUntil([&] {
            auto* p = s().whiteboardPainter;
            if (p && p->messageQueue) p->messageQueue->drain();
            return p && p->messageQueue && p->messageQueue->queue.empty();
        }));
    }
};

// The gids of what a page shows (its visible graphics, name labels left out), in drawing order.
std::vector<std::string> shown(const FPagePtr& page) {
    std::vector<std::string> gids;
    for (const auto& g : page->graphicManager->drawingList)
        if (g && g->visible && g->kind != FGraphic::kindNameLabel) gids.push_back(g->gid.toStdString());
    return gids;
}

// What a peer shows after the calls from `first` on: the action envelopes this board handed to
// the library applied on a board of the peer's own, whose page is emptied at call `resetAt` when
// given (where the session's order has the reset: the board's own changeScreenSource call, or the
// peer's event).
std::vector<std::string> peerShows(const QString& pageId, size_t first, std::optional<size_t> resetAt) {
    auto& data = GlobalDataManager::instance();
    const auto local = data.currentUserInfo;
    data.currentUserInfo = FUserInfo::create("8", FRoleType::participant, "peer");
    testsupport::TestBoard peer(testsupport::BoardBuilder().pageId(pageId).heldQueue());
    FSimpleLoader4Remote loader;
    const auto& calls = fakemars::calls();
    for (size_t i = first; i < calls.size(); ++i) {
        if (resetAt && i == *resetAt) {
            peer.page->reset();
            peer.drain();
        }
        if (calls[i].name != "sendAction4RemoteAsync") continue;
        loader.loadDataForAsync(ordered_json::parse(calls[i].args[0]), peer.pageManager, true);
        peer.drain();
    }
    if (resetAt && *resetAt >= calls.size()) peer.page->reset();
    auto gids = shown(peer.page);
    data.currentUserInfo = local;
    return gids;
}

size_t callCount() { return fakemars::calls().size(); }

struct Gesture {
    const char* name;
    // Prepares the page and chooses the tool.
    std::function<void(Session&)> setUp;
    // Down and the first moves, before the reset.
    std::function<void(Session&)> begin;
    // The rest of the drag and the up, after the reset.
    std::function<void(Session&)> finish;
};

std::vector<Gesture> gestures() {
    const auto pen = [](Session& b) { b.s().onHostCommand("tool_pen", R"({"color":"#FF0000","size":"l"})"); };
    const auto shape = [](const char* kind) {
        return [kind](Session& b) {
            b.s().onHostCommand("tool_shape",
                                QStringLiteral(R"({"color":"#0000FF","size":"l","shape":"%1"})").arg(kind));
        };
    };
    const auto drag = [](Session& b) {
        b.down(0.2, 0.3);
        b.moves(0.2, 0.3, 0.4, 0.6);
    };
    const auto dragOn = [](Session& b) {
        b.moves(0.4, 0.6, 0.6, 0.7);
        b.up(0.6, 0.7);
    };
    const auto strokeThen = [pen](const char* tool) {
        return [pen, tool](Session& b) {
            pen(b);
            b.stroke(0.2, 0.6, 0.5);
            b.s().onHostCommand(tool, "{}");
        };
    };
    return {
        {"pen", pen, drag, dragOn},
        {"rectangle", shape("rect"), drag, dragOn},
        {"line", shape("line"), drag, dragOn},
        {"capsule", shape("capsule"), drag, dragOn},
        {"eraser", strokeThen("tool_eraser"),
         [](Session& b) {
             b.down(0.1, 0.5);
             b.moves(0.1, 0.5, 0.35, 0.5);
         },
         [](Session& b) {
             b.moves(0.35, 0.5, 0.7, 0.5);
             b.up(0.7, 0.5);
         }},
        {"selection drag", strokeThen("tool_select"),
         [](Session& b) {
             // A lasso around the stroke selects it; then a drag inside the frame moves it.
             b.down(0.1, 0.35);
             b.moves(0.1, 0.35, 0.7, 0.35, 4);
             b.moves(0.7, 0.35, 0.7, 0.65, 4);
             b.moves(0.7, 0.65, 0.1, 0.65, 4);
             b.moves(0.1, 0.65, 0.1, 0.36, 4);
             b.up(0.1, 0.36);
             b.settle();
             b.down(0.4, 0.5);
             b.moves(0.4, 0.5, 0.45, 0.55);
         },
         [](Session& b) {
             b.moves(0.45, 0.55, 0.5, 0.6);
             b.up(0.5, 0.6);
         }},
        {"text", [](Session& b) { b.s().onHostCommand("tool_text", R"({"color":"#FF0000","size":"l"})"); },
         [](Session& b) {
             b.down(0.3, 0.3);
             b.up(0.3, 0.3);
             // The field just opened (one closed before may wait for its deletion).
             CanvasTextField* open = nullptr;
             for (auto* field : b.window->findChildren<CanvasTextField*>())
                 if (field->isVisible()) open = field;
             ASSERT_NE(open, nullptr);
             open->setPlainText(QStringLiteral("typed before the reset"));
         },
         [](Session&) {}},
    };
}

enum class From { host, peer };

}  // namespace

TEST(ResetMidGesture, WhatIsBeingDrawnEndsWithThePageOnEveryBoardAndLaterWorkIsUndoable) {
    Session board;
    for (From from : {From::host, From::peer}) {
        for (const Gesture& gesture : gestures()) {
            SCOPED_TRACE(std::string(from == From::host ? "host's reset, " : "peer's reset, ") +
                         gesture.name);
            const size_t first = callCount();
            gesture.setUp(board);
            gesture.begin(board);
            const auto page = board.page();
            const auto resetsBefore = page->resets;
            size_t resetAt = 0;
            if (from == From::host) {
                board.s().onHostCommand("ChangeScreenSource", "");
                const auto names = fakemars::callNames();
                resetAt = static_cast<size_t>(std::find(names.begin() + static_cast<std::ptrdiff_t>(first),
                                                        names.end(), "changeScreenSource") -
                                              names.begin());
                ASSERT_LT(resetAt, names.size());
            } else {
                resetAt = callCount();
                fakemars::api()->post_event(fakemars::port(), "changeScreenSource", "", 0);
                ASSERT_TRUE(waitUntil([&] { return page->resets > resetsBefore; }));
            }
            EXPECT_TRUE(shown(page).empty()) << "emptied at once";
            gesture.finish(board);
            board.settle();

            EXPECT_EQ(board.page(), page);
            EXPECT_TRUE(shown(page).empty());
            EXPECT_TRUE(page->actionManager->getActions().empty());
            EXPECT_EQ(peerShows(page->id, first, resetAt), shown(page));
            EXPECT_TRUE(board.undoFlags.empty() || !board.undoFlags.back()) << "nothing left to undo";
        }

        // The next stroke is an ordinary action: undoable, and it and its undo reach the peers.
        const size_t first = callCount();
        board.s().onHostCommand("tool_pen", R"({"color":"#FF0000","size":"l"})");
        board.stroke(0.2, 0.6, 0.4);
        ASSERT_EQ(shown(board.page()).size(), 1u);
        EXPECT_TRUE(board.undoFlags.back());
        EXPECT_EQ(peerShows(board.page()->id, first, std::nullopt), shown(board.page()));
        board.s().onHostCommand("tool_undo", "");
        board.settle();
        EXPECT_TRUE(shown(board.page()).empty());
        EXPECT_FALSE(board.undoFlags.back());
        EXPECT_EQ(peerShows(board.page()->id, first, std::nullopt), shown(board.page()));
        board.s().onHostCommand("ChangeScreenSource", "");
    }
}

// A stroke ended before the session shared the page waits to be sent; a reset before that drops
// it with the page, and the stroke drawn after the reset is the one that goes out.
TEST(ResetMidGesture, ActionsWaitingForTheFirstHistoryGoWithTheirPage) {
    Session board(false);
    board.s().onHostCommand("tool_pen", R"({"color":"#FF0000","size":"l"})");
    board.stroke(0.2, 0.6, 0.5);
    board.s().onHostCommand("ChangeScreenSource", "");
    board.stroke(0.2, 0.6, 0.3);
    const auto drawn = shown(board.page());
    ASSERT_EQ(drawn.size(), 1u);
    board.shareThePage();
    ASSERT_TRUE(waitUntil([&] {
        const auto names = fakemars::callNames();
        return std::count(names.begin(), names.end(), "sendAction4RemoteAsync") == 1;
    }));
    EXPECT_EQ(peerShows(board.page()->id, 0, std::nullopt), drawn);
}
