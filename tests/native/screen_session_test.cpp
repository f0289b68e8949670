// The screen's remote session over the real stand-in library: a peer process on the same Redis
// server sees what the screen sends, and the screen applies what the peer sends.
#include <gtest/gtest.h>

#include "model/f_global_data_manager.h"
#include "native_test_support.h"
#include "ui/f_whiteboard_status_state.h"

TEST(ScreenSession, ActionsTravelBothWaysAndLeavingStopsSending) {
    nativetest::Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    redis.cli({"SET", "wb:{s3}:status", R"({"cp":0,"pd":[{"id":"p1"}],"ts":1})"});

    GlobalDataManager::resetForTest();
    FWhiteBoardStatusState state(QStringList{});
    state.userManager.setCurrentUserInfo("A", "a", FRoleType::owner, "s3", "a");
    GlobalDataManager::instance().currentUserInfo = state.userManager.currentUserInfo;
    state.marsHost = QString("127.0.0.1:%1").arg(redis.port);
    qputenv("TAVRIN_MARS_LIBRARY", (nativetest::buildDir() + "/libTavrinMars.so").toUtf8());
    std::vector<std::string> applied;
    std::vector<std::string> host;
    state.hostCallback = [&](const QString& method, const ordered_json&) {
        host.push_back(method.toStdString());
    };
    state.initMarsSession();
    // The record codecs are the records' own tests' business: here only their texts travel.
    state.remoteRecords.loadDataFromServer = [](const ordered_json&, const std::vector<ordered_json>&) {
        return std::shared_ptr<FPageManager>();
    };
    state.remoteRecords.beginHistory = nullptr;
    state.remoteRecords.loadDataForWBStatus = [](const ordered_json&) {};
    state.remoteRecords.saveAction4Remote = [](const std::shared_ptr<FAction>&, qint64 ts) {
        return ordered_json{{"a_cp_id", "p1"}, {"n", "from-screen"}, {"ts", ts}};
    };
    state.remoteRecords.loadDataForAsync = [&](const ordered_json& envelope, bool live) {
        if (live) applied.push_back(envelope.value("n", ""));
    };

    state.initMarsConnect();
    ASSERT_TRUE(state.marsConnection);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return state.connectionStatus == ConnectionStatus::connected; }));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return std::find(host.begin(), host.end(), "dealDataSucCallback") != host.end(); }));

    nativetest::Peer peer;
    peer.start(redis.port, "b", 1, "s3");
    ASSERT_TRUE(peer.until([&] { return peer.count("status 7") == 1; }));
    state.actionSender(nullptr, nullptr, 42);
    ASSERT_TRUE(peer.until([&] { return peer.tags("from-screen").size() == 1; }));
    peer.command(R"(send action {"a_cp_id":"p1","n":"from-peer"})");
    ASSERT_TRUE(testsupport::waitUntil([&] { return applied == std::vector<std::string>{"from-peer"}; }));

    state.endMarsConnect();
    ASSERT_TRUE(testsupport::waitUntil([&] { return state.connectionStatus == ConnectionStatus::closed; }));
    state.actionSender(nullptr, nullptr, 43);
    // The peer hears the owner's close; the screen's later action never reached the log.
    ASSERT_TRUE(peer.until([&] { return peer.count("status 99") == 1; }));
    EXPECT_EQ(redis.cli({"XRANGE", "wb:{s3}:log", "-", "+"}).count("from-screen"), 1);
}
