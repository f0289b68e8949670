// The screen's remote session members over a fake library table.
#include <gtest/gtest.h>

#include <cstring>

#include "fake_mars_library.h"
#include "model/f_global_data_manager.h"
#include "platform/port_registry.h"
#include "support/fake_network_info.h"
#include "support/test_support.h"
#include "ui/f_whiteboard_status_state.h"
#include "utils/network_info_source.h"

namespace {

struct MarsStateFixture : ::testing::Test {
    std::unique_ptr<FWhiteBoardStatusState> state;
    std::vector<std::string> host;

    void make(FRoleType role, std::set<std::string> missing = {}) {
        fakemars::reset();
        GlobalDataManager::resetForTest();
        state = std::make_unique<FWhiteBoardStatusState>(QStringList{});
        state->userManager.setCurrentUserInfo("小红", "200", role, "s-9", "100");
        GlobalDataManager::instance().currentUserInfo = state->userManager.currentUserInfo;
        state->marsHost = "127.0.0.1:6390";
        state->initMarsSession();
        state->marsConnectionFactory = [missing] {
            return std::make_unique<MarsConnection>(fakemars::resolver(missing));
        };
        state->networkMonitorFactory = [] {
            return std::make_unique<NetworkMonitor>(std::make_unique<testsupport::FakeNetworkInfo>());
        };
        state->hostCallback = [this](const QString& method, const ordered_json& message) {
            host.push_back(method.toStdString() + " " + message.dump());
        };
        state->remoteRecords.saveAction4Remote = [](const std::shared_ptr<FAction>&, qint64 ts) {
            return ordered_json{{"ts", ts}};
        };
        state->remoteRecords.saveWBStatus4Remote = [] { return ordered_json{{"cp", 0}}; };
        state->remoteRecords.saveWBCanvasSize4Remote = [](int w, int h, int type) {
            return ordered_json{{"ws_w", w}, {"ws_h", h}, {"type", type}};
        };
        state->remoteRecords.loadDataFromServer = [](const ordered_json&, const std::vector<ordered_json>&) {
            return std::shared_ptr<FPageManager>();
        };
        state->remoteRecords.beginHistory = nullptr;
    }
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& c : fakemars::calls())
            if (c.name.rfind("send", 0) == 0) out.push_back(c.name + " " + c.args[0]);
        return out;
    }
    void post(int64_t code) { fakemars::api()->post_status(fakemars::port(), code); }
    // A full history as the library delivers it on joining: no actions, an empty status.
    void postHistory() {
        const MessageContentPair record{nullptr, 0, "{}", 0};
        std::vector<uint8_t> bytes(sizeof record);
        std::memcpy(bytes.data(), &record, sizeof record);
        fakemars::api()->post_bytes(fakemars::port(), bytes.data(), int64_t(bytes.size()));
    }
};

using V = std::vector<std::string>;

}  // namespace

TEST_F(MarsStateFixture, JoinSendLeaveAndNothingAfterTheEnd) {
    make(FRoleType::participant);
    state->initMarsConnect();
    ASSERT_TRUE(state->marsConnection);
    EXPECT_EQ(fakemars::callNames(), (V{"initialize_quor_api", "register_quor_port", "setInfoModel",
                                        "setMoreInfo", "startMarsConnection"}));
    EXPECT_EQ(fakemars::calls()[2].args, (V{"小红", "200", "1", "s-9", "100", "127.0.0.1:6390"}));
    EXPECT_EQ(fakemars::calls()[3].args, (V{"200", "0"}));
    EXPECT_EQ(fakemars::api(), PortRegistry::api());
    EXPECT_TRUE(state->networkMonitor && state->networkMonitor->started());

    // An action ended before the first history waits for it: the board's page is its own until then.
    state->actionSender(nullptr, nullptr, 1700000000123);
    EXPECT_EQ(sent(), V{});
    postHistory();
    ASSERT_TRUE(testsupport::waitUntil([&] { return sent().size() == 1; }));
    state->sendWBStatusDataAsync();
    EXPECT_EQ(sent(),
              (V{R"(sendAction4RemoteAsync {"ts":1700000000123})", R"(sendWBStatus4RemoteAsync {"cp":0})"}));

    post(7);
    state->endMarsConnect();
    state->endMarsConnect();
    state->actionSender(nullptr, nullptr, 1);
    state->sendLaserData("{}");
    state->changeScreenSource();
    EXPECT_EQ(sent().size(), 2u);
    const V names = fakemars::callNames();
    EXPECT_EQ(V(names.end() - 2, names.end()), (V{"leaveWhiteboard", "endMarsConnection"}));
    EXPECT_FALSE(state->networkMonitor->started());

    // What was queued before the end, and the library's final status, are still handled.
    post(99);
    ASSERT_TRUE(testsupport::waitUntil([&] { return host.size() == 2; }));
    EXPECT_EQ(host, (V{"dealDataSucCallback true", R"(shutdownCompleteCallback "shut down code: 99")"}));
    EXPECT_EQ(state->connectionStatus, ConnectionStatus::closed);
}

TEST_F(MarsStateFixture, ASessionWithNothingSharedYetReleasesTheHeldActionsWhenItIsReady) {
    make(FRoleType::owner);
    state->initMarsConnect();
    state->actionSender(nullptr, nullptr, 5);
    EXPECT_EQ(sent(), V{});
    post(7);  // no history comes: the board's page is the session's
    ASSERT_TRUE(testsupport::waitUntil([&] { return sent().size() == 1; }));
    state->actionSender(nullptr, nullptr, 6);
    EXPECT_EQ(sent(), (V{R"(sendAction4RemoteAsync {"ts":5})", R"(sendAction4RemoteAsync {"ts":6})"}));
    state->endMarsConnect();
}

TEST_F(MarsStateFixture, AMissingSymbolLeavesTheBoardLocal) {
    testsupport::LogCapture log;
    make(FRoleType::owner, {"sendLaserPenAsync"});
    state->initMarsConnect();
    EXPECT_FALSE(state->marsConnection);
    EXPECT_TRUE(log.contains("捕获到异常: "));
    state->actionSender = nullptr;
    state->sendWBStatusDataAsync();
    state->endMarsConnect();
    EXPECT_TRUE(fakemars::callNames().empty());
}

TEST_F(MarsStateFixture, OwnerAnswersAStatusRequestWithItsCanvasSizeThenItsStatus) {
    for (FRoleType role : {FRoleType::participant, FRoleType::owner}) {
        make(role);
        state->initMarsConnect();
        GlobalDataManager::instance().drawerWidth = 1280;
        GlobalDataManager::instance().drawerHeight = 720;
        post(47);
        post(2);  // handled after the 47, in posting order
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return state->connectionStatus == ConnectionStatus::connected; }));
        if (role == FRoleType::participant) {
            EXPECT_EQ(sent(), V{});
        } else {
            ASSERT_TRUE(testsupport::waitUntil([&] { return sent().size() == 2; }));
            EXPECT_EQ(sent(), (V{R"(sendWBCanvasSizeAsync {"ws_w":1280,"ws_h":720,"type":0})",
                                 R"(sendWBStatus4RemoteAsync {"cp":0})"}));
        }
        state->endMarsConnect();
    }
}

TEST_F(MarsStateFixture, NetworkHandlerAsksTheLibraryOnlyWhenItHelps) {
    using C = ConnectivityResult;
    struct Case {
        NetworkStatus last, next;
        std::optional<ConnectionStatus> connection;
        V calls;
    } cases[] = {
        {{{C::wifi}, true}, {{C::wifi}, false}, ConnectionStatus::connected, {"onNetworkChange"}},
        {{{C::wifi}, false}, {{C::wifi}, true}, ConnectionStatus::failed, {"makesureLonglinkConnected"}},
        {{{C::wifi}, false}, {{C::wifi}, true}, ConnectionStatus::connected, {}},
        {{{C::wifi}, true}, {{C::ethernet}, true}, ConnectionStatus::connected, {}},
        {{{C::wifi}, true}, {{C::ethernet}, false}, ConnectionStatus::connected, {"onNetworkChange"}},
    };
    make(FRoleType::participant);
    state->initMarsConnect();
    for (const Case& c : cases) {
        state->lastNetworkStatus = c.last;
        state->connectionStatus = c.connection;
        const std::size_t before = fakemars::calls().size();
        state->onNetworkStatus(c.next);
        const V names = fakemars::callNames();
        EXPECT_EQ(V(names.begin() + long(before), names.end()), c.calls) << c.next.toString().toStdString();
        EXPECT_EQ(state->lastNetworkStatus->hasInternet, c.next.hasInternet);
    }
    state->endMarsConnect();
}

#include "page/f_page_manager.h"
#include "ui/f_whiteboard.h"
#include "ui/f_whiteboard_status.h"

// A status that switches the page on screen tells the host the background once, not once for the
// switch and once for the status.
TEST(MarsStatusOnScreen, AStatusThatSwitchesThePageReportsTheBackgroundOnce) {
    fakemars::reset();
    GlobalDataManager::resetForTest();
    FWhiteboardStatus window(QStringList{});
    window.resize(800, 500);
    window.show();
    auto& s = window.state();
    ASSERT_TRUE(testsupport::waitUntil([&] { return s.isWhiteboardReady() && s.framesPainted > 0; }));
    std::vector<std::string> backgrounds;
    s.hostCallback = [&](const QString& method, const ordered_json& value) {
        if (method == "bgColorChangeCallback") backgrounds.push_back(value.dump());
    };
    s.marsConnectionFactory = [] { return std::make_unique<MarsConnection>(fakemars::resolver()); };
    s.networkMonitorFactory = [] {
        return std::make_unique<NetworkMonitor>(std::make_unique<testsupport::FakeNetworkInfo>());
    };
    (void)s.pageManager->generatePage();
    s.remoteRecords.loadDataForWBStatus = [&](const ordered_json&) { s.pageManager->selectPage(1); };
    s.initMarsConnect();
    ASSERT_TRUE(s.marsConnection);
    fakemars::api()->post_event(fakemars::port(), "updateWbStatus", R"({"cp":1})", 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return s.currentPage == s.pageManager->pages.at(1); }));
    testsupport::waitUntil([] { return false; }, 50);
    EXPECT_EQ(backgrounds.size(), 1u);
    s.endMarsConnect();
}

#include "action/f_action.h"
#include "action/f_action_manager.h"
#include "graphic/f_graphic_manager.h"
#include "page/f_page.h"
#include "ui/gesture_set_registration.h"

// A participant draws before its first connection succeeds: when the history arrives, the stroke
// moves onto the page the history selects, stays undoable, and goes out once, with that page's id.
TEST(MarsStatusOnScreen, WorkDrawnBeforeTheFirstHistoryMovesOntoItsPageAndIsSentAfterIt) {
    fakemars::reset();
    GlobalDataManager::resetForTest();
    registerGestureSet();
    FWhiteboardStatus window(QStringList{});
    window.resize(800, 500);
    window.show();
    auto& s = window.state();
    ASSERT_TRUE(testsupport::waitUntil([&] { return s.isWhiteboardReady() && s.framesPainted > 0; }));
    s.marsConnectionFactory = [] { return std::make_unique<MarsConnection>(fakemars::resolver()); };
    s.networkMonitorFactory = [] {
        return std::make_unique<NetworkMonitor>(std::make_unique<testsupport::FakeNetworkInfo>());
    };
    auto sentActions = [] {
        std::vector<ordered_json> out;
        for (const auto& c : fakemars::calls())
            if (c.name == "sendAction4RemoteAsync") out.push_back(ordered_json::parse(c.args[0]));
        return out;
    };
    s.onHostCommand("JoinWhiteBoard",
                    R"({"number":"7","role":1,"nickName":"P","sessionId":"s","owerNumber":"1",)"
                    R"("isInfinity":0,"marsHost":"127.0.0.1:1"})");
    ASSERT_TRUE(s.marsConnection);
    s.onHostCommand("tool_pen", R"({"color":"#FF0000","size":"l"})");
    const QPointF o = s.canvasOrigin();
    auto at = [&](double fx) {
        return QPointF(o.x() + s.canvasSize.width() * fx, o.y() + s.canvasSize.height() / 2);
    };
    auto event = [](PointerEvent::Kind kind, QPointF p, qint64 t) {
        PointerEvent e;
        e.kind = kind;
        e.position = p;
        e.timeStamp = t;
        return e;
    };
    // One stroke ended, a second still open when the history arrives.
    for (double x0 : {0.2, 0.5}) {
        s.onPointerDown(event(PointerEvent::Kind::down, at(x0), 1000));
        for (int i = 1; i <= 8; ++i)
            s.onPointerMove(event(PointerEvent::Kind::move, at(x0 + 0.03 * i), 1000 + 20 * i));
        if (x0 < 0.5) s.onPointerUp(event(PointerEvent::Kind::up, at(x0 + 0.24), 1200));
        testsupport::waitUntil([] { return false; }, 50);
    }
    const auto offline = s.currentPage;
    ASSERT_FALSE(offline->actionManager->getActions().empty());
    EXPECT_TRUE(sentActions().empty()) << "no peer knows the board's own page";

    const std::string status = R"({"cp":0,"pd":[{"id":"p1"}],"ts":1})";
    const MessageContentPair record{nullptr, 0, status.c_str(), 0};
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    fakemars::api()->post_bytes(fakemars::port(), bytes.data(), int64_t(bytes.size()));

    ASSERT_TRUE(testsupport::waitUntil([&] { return sentActions().size() == 2; }));
    const auto page = s.currentPage;
    ASSERT_EQ(page->id, "p1");
    for (const auto& envelope : sentActions()) EXPECT_EQ(envelope.value("a_cp_id", ""), "p1");
    EXPECT_EQ(page->actionManager->getActions().size(), 2u);
    EXPECT_EQ(page->graphicManager->allGraphics.size(), 2);
    testsupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(sentActions().size(), 2u);
    // Still the local user's: undoing the last stroke tells the peers, on the same page.
    s.onHostCommand("tool_undo", "");
    ASSERT_TRUE(testsupport::waitUntil([&] { return sentActions().size() == 3; }));
    EXPECT_EQ(sentActions().back().value("a_cp_id", ""), "p1");
    testsupport::waitUntil([] { return false; }, 100);
    const QImage shown = window.canvas()->grab().toImage();
    const int y = int(s.canvasSize.height() / 2);
    EXPECT_GT(QColor(shown.pixel(int(s.canvasSize.width() * 0.3), y)).red(), 150) << "the first stroke shows";
    EXPECT_LT(QColor(shown.pixel(int(s.canvasSize.width() * 0.6), y)).red(), 120)
        << "the undone one does not";
    s.endMarsConnect();
}

// A second join closes the port of the first, which has no receiver any more; the library gets
// the new one.
TEST_F(MarsStateFixture, ASecondJoinClosesThePortOfTheFirst) {
    make(FRoleType::owner);
    state->initMarsConnect();
    const int32_t first = state->receivePort;
    ASSERT_NE(PortRegistry::instance().find(first), nullptr);
    state->initMarsConnect();
    EXPECT_NE(state->receivePort, first);
    EXPECT_EQ(PortRegistry::instance().find(first), nullptr);
    EXPECT_NE(PortRegistry::instance().find(state->receivePort), nullptr);
    EXPECT_EQ(fakemars::port(), state->receivePort);
    state->endMarsConnect();
}

// A join whose server address carries a password: the library gets it whole, the board's log
// lines show it as "***".
TEST(MarsStatusOnScreen, AJoinLogsItsServerPasswordHidden) {
    fakemars::reset();
    GlobalDataManager::resetForTest();
    FWhiteBoardStatusState state(QStringList{});
    state.initMarsSession();
    state.marsConnectionFactory = [] { return std::make_unique<MarsConnection>(fakemars::resolver()); };
    state.networkMonitorFactory = [] {
        return std::make_unique<NetworkMonitor>(std::make_unique<testsupport::FakeNetworkInfo>());
    };
    testsupport::LogCapture log;
    state.onHostCommand("JoinWhiteBoard",
                        R"({"number":"7","role":0,"nickName":"P","sessionId":"s","owerNumber":"7",)"
                        R"("isInfinity":0,"marsHost":"redis://board:Pa55-w0rd@10.0.0.5:6380"})");
    ASSERT_TRUE(state.marsConnection);
    ASSERT_FALSE(fakemars::calls().empty());
    bool told = false;
    for (const auto& c : fakemars::calls())
        if (c.name == "setInfoModel") told = c.args.at(5) == "redis://board:Pa55-w0rd@10.0.0.5:6380";
    EXPECT_TRUE(told);
    int shown = 0;
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains("Pa55-w0rd")) << line.toStdString();
        if (line.contains("redis://board:***@10.0.0.5:6380")) ++shown;
    }
    // The command's line and the user info line.
    EXPECT_EQ(shown, 2);

    state.endMarsConnect();
}
