// The screen's remote session members over a fake library table.
#include <gtest/gtest.h>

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
    }
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& c : fakemars::calls())
            if (c.name.rfind("send", 0) == 0) out.push_back(c.name + " " + c.args[0]);
        return out;
    }
    void post(int64_t code) { fakemars::api()->post_status(fakemars::port(), code); }
};

using V = std::vector<std::string>;

}  // namespace

TEST_F(MarsStateFixture, JoinSendLeaveAndNothingAfterTheEnd) {
    make(FRoleType::participant);
    state->initMarsConnect();
    ASSERT_TRUE(state->marsConnection);
    EXPECT_EQ(fakemars::callNames(), (V{"initialize_quor_api", "register_quor_port", "setInfoModel", "setMoreInfo",
                                       "startMarsConnection"}));
    EXPECT_EQ(fakemars::calls()[2].args, (V{"小红", "200", "1", "s-9", "100", "127.0.0.1:6390"}));
    EXPECT_EQ(fakemars::calls()[3].args, (V{"200", "0"}));
    EXPECT_EQ(fakemars::api(), PortRegistry::api());
    EXPECT_TRUE(state->networkMonitor && state->networkMonitor->started());

    state->actionSender(nullptr, nullptr, 1700000000123);
    state->sendWBStatusDataAsync();
    EXPECT_EQ(sent(), (V{R"(sendAction4RemoteAsync {"ts":1700000000123})", R"(sendWBStatus4RemoteAsync {"cp":0})"}));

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
        ASSERT_TRUE(testsupport::waitUntil([&] { return state->connectionStatus == ConnectionStatus::connected; }));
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
