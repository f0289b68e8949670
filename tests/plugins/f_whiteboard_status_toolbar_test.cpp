// Every host command over the in-memory channel, against the real screen state of a window on the
// offscreen platform: the tool chosen, the properties written into the active gesture, the state
// changed and the callbacks sent.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "action/f_action.h"
#include "action/f_action_manager.h"
#include "action/f_action_redo4_remote.h"
#include "action/f_action_undo4_remote.h"
#include "gesture/f_gesture_dispatcher.h"
#include "gesture/f_gesture_draw_arrow_line.h"
#include "gesture/f_gesture_text_input.h"
#include "gesture/f_gesture_trace.h"
#include "graphic/f_graphic_manager.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "page/interface/f_page_bg_drawable.h"
#include "plugins/in_memory_host_channel.h"
#include "support/flat_png.h"
#include "support/test_support.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/f_whiteboard_status.h"
#include "ui/f_whiteboard_status_state.h"
#include "ui/gesture_set_registration.h"

namespace {

using testsupport::waitUntil;

// The usual join of these tests: role 0 makes the local user the owner and isInfinity 0 gives a
// bounded board. The key "owerNumber" is spelled as the join command reads it, so correcting it
// here would break the join.
const char* kJoinBounded =
    R"({"number":"2001","role":0,"nickName":"Ann","sessionId":"s1","owerNumber":"2001","isInfinity":0,"marsHost":""})";

// A window whose state listens on an in-memory channel, with the seams of the other groups
// recorded.
struct Rig {
    // Declared before the window so that it is destroyed after it. A test may also keep its own
    // reference and read replies once the whole rig is gone.
    std::shared_ptr<InMemoryHostChannel> channel = std::make_shared<InMemoryHostChannel>();
    std::unique_ptr<FWhiteboardStatus> window;
    std::vector<QString> cursors;
    std::vector<std::pair<int, int>> sentSizes;
    std::vector<std::shared_ptr<FAction>> sentActions;
    std::vector<QString> joins;
    int leaves = 0, screenSources = 0;

    // The order matters: global data is reset and the gestures registered before the window
    // exists. The channel factory is set just for the window's construction and cleared
    // afterwards, so a later window does not pick up this rig's channel. The seams are then
    // replaced, and the constructor waits for a first painted frame.
    Rig() {
        GlobalDataManager::resetForTest();
        registerGestureSet();
        FWhiteBoardStatusState::hostChannelFactory = [ch = channel] { return ch; };
        window = std::make_unique<FWhiteboardStatus>(QStringList{});
        FWhiteBoardStatusState::hostChannelFactory = nullptr;
        auto& s = state();
        // The capture copies the setter already installed before the assignment replaces it, so
        // the key is recorded and the real cursor change still happens.
        s.toolCursorSetter = [this, shown = s.toolCursorSetter](const QString& key) {
            cursors.push_back(key);
            if (shown) shown(key);
        };
        s.canvasSizeSender = [this](int w, int h) { sentSizes.emplace_back(w, h); };
        s.actionSender = [this](const std::shared_ptr<FPage>&, const std::shared_ptr<FAction>& a, qint64) {
            sentActions.push_back(a);
        };
        s.sessionJoiner = [this](const QString& host) { joins.push_back(host); };
        s.sessionLeaver = [this] { ++leaves; };
        s.screenSourceSender = [this] { ++screenSources; };
        window->resize(800, 500);
        window->show();
        waitUntil([&] { return state().isWhiteboardReady() && state().framesPainted > 0; });
    }

    FWhiteBoardStatusState& state() const { return window->state(); }
    HostReply send(const QString& type, const QString& message = QString()) {
        return channel->deliverCommand(type, message);
    }
    void join(const QString& message = kJoinBounded) { send("JoinWhiteBoard", message); }
    // A snapshot's answer: at once when nothing is written, else when its file is.
    HostReply snapshot(const QString& message) {
        // The count taken before sending is the index at which this command's late reply will
        // land. This holds while no other snapshot is still pending. If no reply arrives in time,
        // the "pending" reply is returned, so a caller that checks for success or for a particular
        // error fails.
        const std::size_t before = channel->lateReplies.size();
        const HostReply reply = send("SnapShot", message);
        if (reply.errorCode != QStringLiteral("pending")) return reply;
        waitUntil([&] { return channel->lateReplies.size() > before; });
        return channel->lateReplies.size() > before ? channel->lateReplies[before] : reply;
    }
    std::shared_ptr<FGestureDispatcher> dispatcher() const { return state().localDispatcher(); }
    // Gives null both when no gesture is active and when the active one is not a trace, so callers
    // check it before reading properties.
    FGestureTrace* trace() const { return dynamic_cast<FGestureTrace*>(dispatcher()->activeGesture().get()); }
    // Each poll drains the message queue itself, then asks for an empty queue and no redraw under
    // way. Tests call this before counting actions or pixels, so that work still queued cannot
    // change the result afterwards.
    bool settled() const {
        return waitUntil([&] {
            auto* p = state().whiteboardPainter;
            if (p && p->messageQueue) p->messageQueue->drain();  // without waiting for its pause
            return p && p->messageQueue && p->messageQueue->queue.empty() && !state().isProcessingRedraw;
        });
    }
    // A pointer drag across the middle of the canvas; without `up` the stroke stays open.
    void drag(bool up = true, double dy = 0) {
        // The stroke is horizontal at mid-height plus dy, from 0.3 to 0.6 of the canvas width in
        // ten moves. On a canvas 1000 wide it runs from 300 to 600, relative to the canvas origin.
        // The snapshot tests sample at 0.45 of the width because that point lies on this line.
        const QPointF o = state().canvasOrigin();
        const QSizeF c = state().canvasSize;
        auto event = [&](PointerEvent::Kind kind, double fx, qint64 t) {
            PointerEvent e;
            e.kind = kind;
            e.position = QPointF(o.x() + c.width() * fx, o.y() + c.height() / 2 + dy);
            e.timeStamp = t;
            return e;
        };
        state().onPointerDown(event(PointerEvent::Kind::down, 0.3, 1000));
        for (int i = 1; i <= 10; ++i)
            state().onPointerMove(event(PointerEvent::Kind::move, 0.3 + 0.03 * i, 1000 + 20 * i));
        if (up) state().onPointerUp(event(PointerEvent::Kind::up, 0.6, 1300));
    }
    std::shared_ptr<FPage> page() const { return state().currentPage; }
    // Whether the latest callback of that method carries `value` (waiting for it a while).
    bool lastCallbackIs(const QString& method, const ordered_json& value) const {
        // Compares the newest message of the method and ignores older ones, so a value that has
        // since been overtaken does not count. No message at all is not a match.
        return waitUntil([&] {
            const auto all = channel->messagesOf(method);
            return !all.empty() && all.back() == value;
        });
    }
};

TEST(ToolbarBridge, ToolCommandsChooseTheToolAndWriteItsProperties) {
    // One command and the state it must leave behind. A negative alpha or penType and an empty
    // optional mean that the property is not checked for that row.
    struct Row {
        const char* type;
        const char* message;
        int index;
        int alpha;
        int penType;  // -1: not checked
        // Zero marks a tool without drawing properties, such as the eraser: the test stops after
        // the cursor check, and the row's size is ignored too.
        QRgb color;
        double size;
        const char* cursor;
        std::optional<FShapeTransparentType> fill = std::nullopt;
        std::optional<LineType> arrowKind = std::nullopt;
    };
    using T = FShapeTransparentType;
    // Colours may be short or carry alpha: "#00F" becomes 0xFF0000FF, and "#8000FF00" keeps 0x80
    // in the colour while the separate alpha property stays 255. For pens and shapes the size
    // words run s 2, sm 3, m 4, ml 5, l 6. A missing or unknown word leaves the default, 3 for the
    // pen and 6 for shapes. The unknown shape "blob" ends up on gesture 2, the same as "line".
    const std::vector<Row> rows = {
        {"tool_pen", R"({"color":"#FF0000","size":"ml","brush":"pressure"})", 3, 255, 4, 0xFFFF0000, 5,
         "pen"},
        // No colour, unknown words: the tool is still chosen with the properties it had.
        {"tool_pen", R"({"size":"xl","brush":"fancy"})", 3, 255, 2, 0xFF000000, 3, "pen"},
        {"tool_pen", R"({"color":"red","size":"s"})", 3, 255, 2, 0xFF000000, 2, "pen"},
        {"tool_highlightpen", R"({"color":"#00F","size":"l"})", 3, 127, 2, 0xFF0000FF, 6, "pen"},
        {"tool_shape", R"({"color":"#8000FF00","shape":"solidArrow","style":"fill","size":"sm"})", 4, 255, -1,
         0x8000FF00, 3, "shape", std::nullopt, LineType::SOLID_SINGLE},
        {"tool_shape", R"({"shape":"hollowDArrow"})", 4, 255, -1, 0xFFF44336, 6, "shape", std::nullopt,
         LineType::HOLLOW_DOUBLE},
        {"tool_shape", R"({"shape":"circle","style":"translucent"})", 9, 255, -1, 0xFFF44336, 6, "shape",
         T::semiTransparent},
        {"tool_shape", R"({"shape":"hexagon","style":"fill"})", 8, 255, -1, 0xFFF44336, 6, "shape", T::solid},
        {"tool_shape", R"({"shape":"rect"})", 11, 255, -1, 0xFFF44336, 6, "shape", T::fullyTransparent},
        {"tool_shape", R"({"shape":"line","size":"m"})", 2, 255, -1, 0xFFF44336, 4, "shape"},
        {"tool_shape", R"({"shape":"blob"})", 2, 255, -1, 0xFFF44336, 6, "shape"},
        // The text tool has no "ml" size: the font size stays.
        {"tool_text", R"({"color":"#123456","size":"ml"})", 13, -1, -1, 0xFF123456, 20, "text"},
        {"tool_text", R"({"size":"l"})", 13, -1, -1, 0xFFFFFFFF, 32, "text"},
        {"tool_eraser", "", 1, -1, -1, 0, 0, "eraser"},
        {"tool_select", "", 14, -1, -1, 0, 0, "select"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.message);
        // A fresh rig for each row, because properties persist between commands and one row's
        // colour or size would otherwise show up in the next.
        Rig rig;
        rig.join();
        ASSERT_FALSE(rig.state().isToolActive);
        // The reply carries no error code even in the rows with unknown words, since those are
        // tolerated rather than refused.
        EXPECT_FALSE(rig.send(row.type, row.message).errorCode);
        EXPECT_TRUE(rig.state().isToolActive);
        EXPECT_EQ(rig.dispatcher()->currentEnableGestureIndex, row.index);
        ASSERT_FALSE(rig.cursors.empty());
        EXPECT_EQ(rig.cursors.back(), row.cursor);
        if (row.color == 0) continue;
        auto* trace = rig.trace();
        ASSERT_NE(trace, nullptr);
        if (row.alpha >= 0) {
            EXPECT_EQ(trace->alpha, row.alpha);
        }
        if (row.penType >= 0) {
            EXPECT_EQ(trace->penType, row.penType);
        }
        EXPECT_EQ(trace->color.rgba(), row.color);
        EXPECT_EQ(trace->size, row.size);
        if (row.fill) {
            EXPECT_EQ(trace->transparentType, *row.fill);
        }
        if (row.arrowKind) {
            // The arrow kind is a member of the arrow gesture, not of the general trace, hence the
            // downcast.
            auto* arrow = dynamic_cast<FGestureDrawArrowLine*>(trace);
            ASSERT_NE(arrow, nullptr);
            EXPECT_EQ(arrow->lineType, *row.arrowKind);
        }
    }
}

TEST(ToolbarBridge, PropertiesPersistAcrossToolsAndAFillStyleIsKeptForLaterShapes) {
    Rig rig;
    rig.join();
    rig.send("tool_pen", R"({"color":"#00FF00","size":"l"})");
    rig.send("tool_shape", R"({"shape":"solidArrow","style":"fill"})");
    // An arrow command with a "style" still records the fill in the window state, where a later
    // shape can find it.
    EXPECT_EQ(rig.state().transparentType, FShapeTransparentType::solid);
    // An empty object names no property, so the pen must come back with the green and the size 6
    // from the first command, untouched by the shape command in between.
    rig.send("tool_pen", "{}");
    EXPECT_EQ(rig.trace()->color.rgba(), 0xFF00FF00u);
    EXPECT_EQ(rig.trace()->size, 6);
}

TEST(ToolbarBridge, MouseAndLaserTurnTheToolsOffAndEndAStrokeInProgress) {
    for (const char* type : {"tool_mouse", "tool_laserpen", "LeaveWhiteBoard"}) {
        SCOPED_TRACE(type);
        Rig rig;
        rig.join();
        rig.send("tool_pen", R"({"color":"#FF0000"})");
        rig.drag(/*up=*/false);
        // Confirms that the stroke really is open; otherwise the checks after the command would
        // pass without testing anything.
        ASSERT_FALSE(rig.page()->graphicManager->inProgressList.isEmpty());
        rig.send(type);
        EXPECT_FALSE(rig.state().isToolActive);
        // The open stroke was ended, not dropped: it is in the history, on the page and sent.
        EXPECT_TRUE(waitUntil([&] { return rig.page()->graphicManager->inProgressList.isEmpty(); }));
        EXPECT_TRUE(waitUntil([&] { return rig.sentActions.size() == 1; }));
        EXPECT_EQ(rig.page()->actionManager->getActions().size(), 1u);
    }
    // A second scenario on one rig: laser mode must end both when a drawing tool is chosen and
    // when the mouse is, and the laser itself must leave no drawing tool active.
    Rig rig;
    rig.join();
    rig.send("tool_laserpen");
    EXPECT_TRUE(rig.state().cursorState.isLaserMode);
    rig.send("tool_pen", "{}");
    EXPECT_FALSE(rig.state().cursorState.isLaserMode);
    EXPECT_TRUE(rig.state().isToolActive);
    rig.send("tool_laserpen");
    rig.send("tool_mouse");
    EXPECT_FALSE(rig.state().cursorState.isLaserMode);
    EXPECT_FALSE(rig.state().isToolActive);
    rig.send("LeaveWhiteBoard");
    // A join calls the session leaver before it opens a session, so one join and one leave make
    // two calls.
    EXPECT_EQ(rig.leaves, 2);  // the join left nothing behind, the leave ended the session
}

TEST(ToolbarBridge, JoinReadsRoleAndBoardKindAndReplacesTheLocalUser) {
    // Covers how loosely typed fields are read. Only the number 0 makes an owner: the text "0" and
    // a missing role do not. A missing isInfinity gives an infinite board, while 0 and false both
    // give a bounded one.
    struct Row {
        const char* roleAndInfinity;
        bool owner;
        bool infinite;
    };
    const std::vector<Row> rows = {
        {R"("role":0,"isInfinity":0)", true, false},     {R"("role":1,"isInfinity":0)", false, false},
        {R"("role":"0","isInfinity":0)", false, false},  {R"("role":0)", true, true},
        {R"("role":0,"isInfinity":false)", true, false}, {R"("isInfinity":1)", false, true},
        {R"("role":0,"isInfinity":true)", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.roleAndInfinity);
        Rig rig;
        const QString message =
            QStringLiteral(
                R"({"number":"7","nickName":"Bo","sessionId":"s9","owerNumber":"1","marsHost":"h:1",%1})")
                .arg(row.roleAndInfinity);
        rig.join(message);
        // Number and owner number differ in this message, so swapping the two fields would be
        // noticed.
        const auto user = GlobalDataManager::instance().currentUserInfo;
        ASSERT_TRUE(user);
        EXPECT_EQ(user->veskNumber, "7");
        EXPECT_EQ(user->sessionId, "s9");
        EXPECT_EQ(user->ownerVeskNumber, "1");
        EXPECT_EQ(user->roleType == FRoleType::owner, row.owner);
        EXPECT_EQ(GlobalDataManager::instance().isInfinity, row.infinite);
        // The first page: the dot background (8) on a bounded board, the plain one (9) otherwise.
        EXPECT_EQ(rig.state().pageManager->pages.at(0)->bgDrawable->getType(), row.infinite ? 9 : 8);
        // Fifteen gestures give the indices 0 to 14, which covers the highest index the tool
        // commands choose, 14 for tool_select.
        EXPECT_EQ(rig.dispatcher()->gestures.size(), 15u);
        EXPECT_EQ(rig.joins, std::vector<QString>{"h:1"});
        EXPECT_FALSE(rig.state().isToolActive);
    }
}

TEST(ToolbarBridge, ASecondJoinEndsTheOldSessionAndDropsTheOldDispatcher) {
    Rig rig;
    rig.join();
    // Holding the shared pointer keeps the old dispatcher alive, so its address cannot be reused
    // and the comparisons below stay meaningful.
    const auto first = rig.dispatcher();
    rig.send("tool_pen", "{}");
    rig.drag(/*up=*/false);
    rig.join(
        R"({"number":"3003","role":1,"nickName":"Cy","sessionId":"s2","owerNumber":"2001","marsHost":"x"})");
    EXPECT_NE(rig.dispatcher(), first);
    const auto& all = rig.state().gestureDispatchers;
    EXPECT_EQ(std::count(all.begin(), all.end(), first), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), rig.dispatcher()), 1);
    // Each of the two joins calls the leaver once, even the first, which has no session to end.
    EXPECT_EQ(rig.leaves, 2);
    // The stroke of the first user was ended before it went.
    EXPECT_TRUE(waitUntil([&] { return rig.page()->graphicManager->inProgressList.isEmpty(); }));
    // The ended stroke is still in the history of the page shown after the second join.
    EXPECT_EQ(rig.page()->actionManager->getActions().size(), 1u);
}

TEST(ToolbarBridge, MalformedMessagesChangeNothing) {
    testsupport::LogCapture log;
    Rig rig;
    // Compared by pointer below, so even replacing the user with an equal one would fail. The
    // fourth message has all the fields but gives "number" as a number, which is refused because
    // it must be text.
    const auto startUser = GlobalDataManager::instance().currentUserInfo;
    // A join without its required texts, or not JSON at all, leaves the start-up user.
    for (const char* bad : {"", "not json", "[1]", R"({"number":7,"nickName":"a","sessionId":"s",
                            "owerNumber":"1","marsHost":""})",
                            R"({"nickName":"a","sessionId":"s","owerNumber":"1","marsHost":""})"}) {
        rig.join(bad);
        EXPECT_EQ(GlobalDataManager::instance().currentUserInfo, startUser) << bad;
    }
    EXPECT_TRUE(rig.joins.empty());
    // A valid join first, so that the refusals below can come from the broken message alone and
    // not from a missing session.
    rig.join();
    for (const char* type : {"tool_pen", "tool_shape", "tool_text", "tool_highlightpen", "SnapShot"}) {
        rig.send(type, "{oops");
        EXPECT_FALSE(rig.state().isToolActive) << type;
    }
    rig.send("tool_banana", "{}");
    EXPECT_TRUE(log.contains("unknown host command: tool_banana"));
    EXPECT_TRUE(log.contains("not a JSON object"));
}

TEST(ToolbarBridge, AToolBeforeJoinDrawsNothing) {
    Rig rig;
    rig.send("tool_pen", R"({"color":"#FF0000"})");
    // Choosing a tool sets the flag even without a session, but the dispatcher has no active
    // gesture to offer, so the drag that follows adds no action to the page.
    EXPECT_TRUE(rig.state().isToolActive);
    EXPECT_EQ(rig.dispatcher()->activeGesture(), nullptr);
    rig.drag();
    EXPECT_TRUE(rig.page()->actionManager->getActions().empty());
}

TEST(ToolbarBridge, UndoAndRedoOfAStrokeReportToTheHostAndTellThePeers) {
    Rig rig;
    rig.join();
    rig.send("tool_pen", R"({"color":"#FF0000"})");
    rig.drag();
    ASSERT_TRUE(rig.settled());
    ASSERT_EQ(rig.sentActions.size(), 1u);
    // The undo and redo sent to the peers must name this id.
    const QString strokeId = rig.sentActions[0]->id;
    EXPECT_TRUE(rig.lastCallbackIs("undoEnableCompleteCallback", true));

    rig.send("tool_undo");
    ASSERT_TRUE(waitUntil([&] { return rig.sentActions.size() == 2; }));
    // The undo goes out as an action of its own that refers to the stroke by id. The stroke was
    // the sole entry, so afterwards undo is reported as unavailable and redo as available.
    auto* undo = dynamic_cast<FActionUndo4Remote*>(rig.sentActions[1].get());
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->undoActionId, strokeId);
    EXPECT_TRUE(rig.lastCallbackIs("undoEnableCompleteCallback", false));
    EXPECT_TRUE(rig.lastCallbackIs("redoEnableCompleteCallback", true));

    rig.send("tool_redo");
    ASSERT_TRUE(waitUntil([&] { return rig.sentActions.size() == 3; }));
    auto* redo = dynamic_cast<FActionRedo4Remote*>(rig.sentActions[2].get());
    ASSERT_NE(redo, nullptr);
    EXPECT_EQ(redo->redoActionId, strokeId);
    EXPECT_TRUE(rig.lastCallbackIs("undoEnableCompleteCallback", true));

    // Nothing more to redo: nothing is sent.
    rig.send("tool_redo");
    // Settling first gives a wrongly sent third redo or undo time to show up before the count is
    // taken.
    ASSERT_TRUE(rig.settled());
    EXPECT_EQ(rig.sentActions.size(), 3u);
}

TEST(ToolbarBridge, ClearAllClearsTheLocalUsersGraphicsAndAnUnknownReachNothing) {
    Rig rig;
    rig.join();
    rig.send("tool_pen", "{}");
    rig.drag();
    ASSERT_TRUE(rig.settled());
    rig.send("tool_clear", R"({"clearType":"everything"})");
    // The unknown clearType adds nothing: the history still holds the stroke alone.
    EXPECT_EQ(rig.page()->actionManager->getActions().size(), 1u);
    rig.send("tool_clear");
    ASSERT_TRUE(rig.settled());
    // Clearing is an action too, so the history grows to stroke plus clear instead of being
    // emptied. With no message at all the command takes its default kind, which clears the user's
    // own graphics.
    EXPECT_EQ(rig.page()->actionManager->getActions().size(), 2u);
    EXPECT_TRUE(rig.lastCallbackIs("clearEnableCompleteCallback", false));
}

TEST(ToolbarBridge, WindowResizedOnlyOnAnInfiniteBoardAndOnlyTheOwnerTellsThePeers) {
    {
        Rig rig;
        rig.join();
        // A bounded board keeps its own canvas size, so a valid resize must leave this value
        // unchanged.
        const QSizeF before = rig.state().canvasSize;
        rig.send("WindowResized", R"({"width":1000,"height":700})");
        EXPECT_EQ(rig.state().canvasSize, before);
    }
    {
        Rig rig;
        // Leaving out isInfinity makes the board infinite, and role 0 makes this user the owner,
        // so the resize is both applied and sent.
        rig.join(R"({"number":"1","role":0,"nickName":"a","sessionId":"s","owerNumber":"1","marsHost":""})");
        rig.send("WindowResized", R"({"width":1280.5,"height":720.7})");
        EXPECT_EQ(rig.state().canvasSize, QSizeF(1280.5, 720.7));
        // The canvas keeps the fractions, but the size sent to the peers is cut to whole numbers,
        // not rounded: 720.7 goes out as 720.
        EXPECT_EQ(rig.sentSizes, (std::vector<std::pair<int, int>>{{1280, 720}}));
        // Zero, negative, non-numeric and missing dimensions are refused whole: the valid height
        // does not get applied by itself.
        for (const char* bad : {R"({"width":0,"height":700})", R"({"width":-5,"height":700})",
                                R"({"width":"9","height":700})", R"({"height":700})"}) {
            rig.send("WindowResized", bad);
            EXPECT_EQ(rig.state().canvasSize, QSizeF(1280.5, 720.7)) << bad;
        }
    }
    {
        Rig rig;
        // With role 1 the local canvas still follows the window, but nothing is sent.
        rig.join(R"({"number":"2","role":1,"nickName":"b","sessionId":"s","owerNumber":"1","marsHost":""})");
        rig.send("WindowResized", R"({"width":900,"height":600})");
        EXPECT_EQ(rig.state().canvasSize, QSizeF(900, 600));
        EXPECT_TRUE(rig.sentSizes.empty());
    }
}

TEST(ToolbarBridge, WindowResizedPastTheCanvasMemoryBudgetIsRefused) {
    Rig rig;
    rig.join(R"({"number":"1","role":0,"nickName":"a","sessionId":"s","owerNumber":"1","marsHost":""})");
    // An accepted size comes first, so the refusals below can be seen to keep it rather than fall
    // back to some default.
    rig.send("WindowResized", R"({"width":1200,"height":700})");
    ASSERT_TRUE(rig.settled());
    testsupport::LogCapture log;
    // Each layer of these would pass 256 MiB (4 GiB for the largest the command takes).
    for (const char* huge : {R"({"width":32768,"height":32768})", R"({"width":16384,"height":8193})",
                             R"({"width":8193,"height":8192})"}) {
        rig.send("WindowResized", huge);
        EXPECT_EQ(rig.state().canvasSize, QSizeF(1200, 700)) << huge;
    }
    EXPECT_TRUE(log.contains("more than the budget of 1280 MiB, ignored"));
    EXPECT_EQ(rig.sentSizes, (std::vector<std::pair<int, int>>{{1200, 700}}));
}

TEST(ToolbarBridge, ChangeScreenSourceEmptiesThePageAndTellsThePeers) {
    Rig rig;
    rig.join();
    rig.send("tool_pen", "{}");
    rig.drag();
    ASSERT_TRUE(rig.settled());
    rig.send("ChangeScreenSource");
    // Unlike tool_clear, which appends an action, this empties the history itself along with the
    // drawn graphics.
    ASSERT_TRUE(waitUntil([&] { return rig.page()->actionManager->getActions().empty(); }));
    EXPECT_TRUE(rig.page()->graphicManager->drawingList.isEmpty());
    EXPECT_EQ(rig.screenSources, 1);
}

TEST(ToolbarBridge, SnapShotWritesOnlyToAnAbsolutePathAndAnswersWhyNothingWasWritten) {
    // Declared before the rig so that the directory is removed after the window has gone.
    QTemporaryDir dir;
    Rig rig;
    rig.join();
    rig.send("tool_pen", R"({"color":"#FF0000","size":"l"})");
    rig.drag();
    ASSERT_TRUE(rig.settled());

    // Many refused messages name this very path, so its absence after each of them shows that
    // nothing was written on the way to the refusal.
    const QString good = dir.filePath("board.png");
    // Each refused message and what the host's answer says about it.
    const std::vector<std::pair<QString, QString>> refused = {
        {"{}", "no \"filePath\" text"},
        {"[1]", "not a JSON object"},
        {R"({"filePath":""})", "no \"filePath\" text"},
        {R"({"filePath":7})", "no \"filePath\" text"},
        {R"({"filePath":"relative.png"})", "not an absolute path: relative.png"},
        {QStringLiteral(R"({"filePath":"%1","bgImg":"not base64 !"})").arg(good), "\"bgImg\" is not"},
        {QStringLiteral(R"({"filePath":"%1","bgImg":"aGVsbG8="})").arg(good), "\"bgImg\" is not"},
        // Refused by its header: decoding it would hold the board for about a second.
        {QStringLiteral(R"({"filePath":"%1","bgImg":"%2"})")
             .arg(good, QString::fromLatin1(testsupport::flatPng(5600, 5600).toBase64())),
         "\"bgImg\": picture of 5600 x 5600 pixels is above the limit of 4194304 pixels"},
        // Refused by its length, before any of it is decoded.
        {QStringLiteral(R"({"filePath":"%1","bgImg":"%2"})").arg(good, QString(16 * 1024 * 1024, 'A')),
         "more than 16777216 bytes"},
        {QStringLiteral(R"({"filePath":"%1"})").arg(dir.filePath("missing/dir/board.png")), "cannot write"},
        {QStringLiteral(R"({"filePath":"%1"})").arg(dir.path()), "not a regular file"},
        // The name would end at the NUL, which is the good name.
        {QStringLiteral(R"({"filePath":"%1\u0000.txt"})").arg(good), "the path holds a NUL character: " + good + "\\0.txt"},
    };
    testsupport::LogCapture log;
    for (const auto& [message, why] : refused) {
        // The trace text is cut to 200 characters because one of the messages carries 16 MiB of
        // picture data.
        SCOPED_TRACE(message.left(200).toStdString());
        // Some refusals may come at once and others through a late reply; snapshot() hides the
        // difference, so both kinds are checked alike.
        const HostReply reply = rig.snapshot(message);
        EXPECT_EQ(reply.errorCode.value_or("none"), "snapshotFailed");
        EXPECT_TRUE(reply.errorMessage.contains(why)) << reply.errorMessage.toStdString();
        EXPECT_FALSE(QFile::exists(good));
    }
    EXPECT_TRUE(log.contains(
        "---f snapshot background picture of 5600 x 5600 pixels is above the limit of 4194304 pixels, nothing written"));
    // A relative name would have been resolved against the working directory of the test.
    EXPECT_FALSE(QFile::exists("relative.png"));
    // The success callback must not have been sent for any refusal. The exact list checked further
    // down relies on this too.
    EXPECT_TRUE(rig.channel->messagesOf("snapShotSaveSucCallback").empty());

    const HostReply written = rig.snapshot(QStringLiteral(R"({"filePath":"%1"})").arg(good));
    EXPECT_FALSE(written.errorCode) << written.errorMessage.toStdString();
    ASSERT_EQ(rig.channel->messagesOf("snapShotSaveSucCallback"),
              std::vector<ordered_json>{good.toStdString()});
    const QImage png(good);
    ASSERT_FALSE(png.isNull());
    const QSizeF c = rig.state().canvasSize;
    // The saved picture is the canvas itself, so no canvas origin is added. The point is halfway
    // along the stroke, and the loose colour bounds allow for blending at its edges.
    const QColor onStroke = png.pixel(int(c.width() * 0.45), int(c.height() / 2));
    EXPECT_GT(onStroke.red(), 150);
    EXPECT_LT(onStroke.green(), 80);

    // A background picture takes the page background's place.
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    blue.save(&buffer, "PNG");
    const QString withBg = dir.filePath("bg.png");
    EXPECT_FALSE(rig.snapshot(QStringLiteral(R"({"filePath":"%1","bgImg":"%2"})")
                                  .arg(withBg, QString::fromLatin1(bytes.toBase64())))
                     .errorCode);
    const QImage bgPng(withBg);
    ASSERT_FALSE(bgPng.isNull());
    // The picture is just 4 x 4, so blue at (5,5) shows that it covers the canvas beyond its own
    // size.
    EXPECT_EQ(QColor(bgPng.pixel(5, 5)).rgb(), qRgb(0, 0, 255));
    const QColor strokeOverBg = bgPng.pixel(int(c.width() * 0.45), int(c.height() / 2));
    EXPECT_GT(strokeOverBg.red(), 150);
}

TEST(ToolbarBridge, SnapShotsAreAnsweredInTurnWithThePageAsItWasWhenEachArrived) {
    QTemporaryDir dir;
    Rig rig;
    rig.join();
    rig.send("tool_pen", R"({"color":"#FF0000","size":"l"})");
    rig.drag();
    ASSERT_TRUE(rig.settled());
    // Sent one after the other as a host does, without waiting for the answers in between.
    const QString before = dir.filePath("before.png"), after = dir.filePath("after.png");
    // "pending" means that the answer comes later through lateReplies; the command returns before
    // the file is finished.
    EXPECT_EQ(rig.send("SnapShot", QStringLiteral(R"({"filePath":"%1"})").arg(before)).errorCode, "pending");
    rig.send("tool_clear");
    EXPECT_EQ(rig.send("SnapShot", QStringLiteral(R"({"filePath":"%1"})").arg(after)).errorCode, "pending");
    ASSERT_TRUE(waitUntil([&] { return rig.channel->lateReplies.size() == 2; }));
    for (const HostReply& reply : rig.channel->lateReplies) EXPECT_FALSE(reply.errorCode) << reply.errorMessage.toStdString();
    // The success messages must follow the order of the commands, even though both pictures were
    // under way together.
    EXPECT_EQ(rig.channel->messagesOf("snapShotSaveSucCallback"),
              (std::vector<ordered_json>{before.toStdString(), after.toStdString()}));
    // The clear came after the first snapshot: only the second one misses the stroke.
    const auto redPixels = [](const QImage& png) {
        // Counts clearly red pixels. Requiring low green and blue keeps white and grey background
        // pixels out of the count.
        int n = 0;
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x) {
                const QColor p = png.pixel(x, y);
                n += p.red() > 150 && p.green() < 80 && p.blue() < 80;
            }
        return n;
    };
    const QImage first(before), second(after);
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    // The bound is far below what the stroke covers: on a canvas 600 wide it is 180 long and 6
    // thick, roughly 1080 pixels.
    EXPECT_GT(redPixels(first), 100);
    EXPECT_EQ(redPixels(second), 0);
}

TEST(ToolbarBridge, ABoardThatEndsWhileASnapShotIsWrittenStillAnswersIt) {
    QTemporaryDir dir;
    // Closed as a window close or an ending signal closes it, and gone without a close.
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "destroyed");
        const QString path = dir.filePath(closed ? "closed.png" : "destroyed.png");
        // Kept outside the inner block so that replies can still be read after the rig has been
        // destroyed.
        std::shared_ptr<InMemoryHostChannel> channel;
        {
            Rig rig;
            channel = rig.channel;
            rig.join();
            EXPECT_EQ(rig.send("SnapShot", QStringLiteral(R"({"filePath":"%1"})").arg(path)).errorCode, "pending");
            if (closed) {
                rig.window->close();
                // close() must have delivered the answer by the time it returns. The same count is
                // checked again after destruction, so the destructor must not answer a second
                // time.
                EXPECT_EQ(channel->lateReplies.size(), 1u) << "answered on the way out";
            }
        }
        // Written in time, or given up and said so; either way the answer is true to the file.
        ASSERT_EQ(channel->lateReplies.size(), 1u);
        const HostReply& reply = channel->lateReplies.front();
        // Whether the writer finishes before the board ends depends on timing, so both outcomes
        // are accepted. In each, the reply, the file and the success callback must agree with one
        // another.
        if (reply.errorCode) {
            EXPECT_EQ(*reply.errorCode, "snapshotFailed");
            EXPECT_EQ(reply.errorMessage, "the board closed before the picture was written");
            EXPECT_FALSE(QFile::exists(path));
            EXPECT_TRUE(channel->messagesOf("snapShotSaveSucCallback").empty());
        } else {
            EXPECT_FALSE(QImage(path).isNull());
            EXPECT_EQ(channel->messagesOf("snapShotSaveSucCallback").size(), 1u);
        }
    }
}

}  // namespace

#include "platform/manual_scheduler.h"

namespace {

// The order in which the session seams were reached.
struct SessionLog {
    std::vector<std::string> events;
    // Replaces the recorders that the rig installed, so from here on these events appear in this
    // log and no longer in the rig's sentActions, leaves and joins.
    void attach(FWhiteBoardStatusState& s) {
        s.actionSender = [this](const std::shared_ptr<FPage>&, const std::shared_ptr<FAction>&, qint64) {
            events.push_back("send");
        };
        s.sessionLeaver = [this] { events.push_back("leave"); };
        s.sessionJoiner = [this](const QString&) { events.push_back("join"); };
        s.laserSender = [this](const std::string& json) {
            // Laser messages are logged by their "type" field, which lets them be ordered against
            // the session events; "?" stands for a message without one.
            events.push_back(ordered_json::parse(json).value("type", std::string("?")));
        };
    }
};

}  // namespace

TEST(ToolbarBridge, LeaveAndJoinSendTheStrokeTheyEndBeforeTheSessionCloses) {
    using V = std::vector<std::string>;
    const struct {
        const char* type;
        const char* message;
        V expected;
    } rows[] = {
        {"LeaveWhiteBoard", "", {"send", "leave"}},
        {"JoinWhiteBoard",
         R"({"number":"3003","role":1,"nickName":"Cy","sessionId":"s2","owerNumber":"2001","marsHost":"x"})",
         {"send", "leave", "join"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        Rig rig;
        rig.join();
        // Attached after the first join, so that join's own leave and join events stay out of the
        // expected lists.
        SessionLog log;
        log.attach(rig.state());
        rig.send("tool_pen", R"({"color":"#FF0000"})");
        rig.drag(/*up=*/false);
        rig.send(row.type, row.message);
        // Checked without waiting: the stroke has to be sent inside the command itself, ahead of
        // the leave. Left to the queue, it would go out after the session had closed, or into the
        // next one.
        EXPECT_EQ(log.events, row.expected);
        ASSERT_TRUE(rig.settled());
        EXPECT_EQ(log.events, row.expected)
            << "nothing more goes out later, on whatever session is open then";
    }
}

TEST(ToolbarBridge, LeavingEndsTheLaserAsAToolChangeDoes) {
    Rig rig;
    rig.join();
    SessionLog log;
    log.attach(rig.state());
    rig.send("tool_laserpen");
    // A hand-driven clock makes the laser's delayed sending repeatable. It is installed before the
    // pointer events so that their timers land on it, and taken out again before it goes out of
    // scope.
    ManualScheduler clock;
    Scheduler::setInstance(&clock);
    const QPointF p = rig.state().canvasOrigin() + QPointF(100, 100);
    rig.state().onCanvasMouseRegion("Enter", p);
    rig.state().onCanvasMouseRegion("Move", p + QPointF(20, 0));
    rig.state().onCanvasMouseRegion("Move", p + QPointF(23, 0));  // too near to send: it would settle
    rig.send("LeaveWhiteBoard");
    // Runs whatever timer the last small move may have left behind. If leaving had not cancelled
    // it, a second "Move" would appear after "leave".
    clock.advance(1000);
    Scheduler::setInstance(nullptr);
    // Enter and the 20-pixel move are sent at once, the further 3-pixel move is not, and leaving
    // sends Exit while the session is still open.
    EXPECT_EQ(log.events, (std::vector<std::string>{"Enter", "Move", "Exit", "leave"}));
    EXPECT_FALSE(rig.state().cursorState.isLaserMode);
    EXPECT_FALSE(rig.state().isToolActive);
}

TEST(ToolbarBridge, ChangeScreenSourceSendsTheStatusAfterTellingTheLibrary) {
    Rig rig;
    rig.join();
    std::vector<std::string> events;
    // Takes the place of the rig's counter so that both calls land in one list and their order can
    // be compared.
    rig.state().screenSourceSender = [&] { events.push_back("screen source"); };
    rig.state().remoteRecords.saveWBStatus4Remote = [&] {
        events.push_back("status");
        return ordered_json{{"cp", 0}};
    };
    rig.send("ChangeScreenSource");
    EXPECT_EQ(events, (std::vector<std::string>{"screen source", "status"}));
}
