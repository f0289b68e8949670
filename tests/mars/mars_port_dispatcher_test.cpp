#include <gtest/gtest.h>

#include <cstring>

#include "mars/mars_port_dispatcher.h"
#include "quor_api.h"
#include "support/test_support.h"

namespace {

struct DispatcherFixture : ::testing::Test {
    std::vector<std::string> seen;
    bool infinite = false;
    bool owner = false;
    std::unique_ptr<MarsPortDispatcher> dispatcher;

    void SetUp() override {
        MarsPortTargets t;
        t.applyAction = [this](const ordered_json& e) { seen.push_back("action " + e.dump()); };
        t.applyStatus = [this](const ordered_json& s) { seen.push_back("status " + s.dump()); };
        t.applyCanvasSize = [this](int w, int h) { seen.push_back("size " + std::to_string(w) + "x" + std::to_string(h)); };
        t.resetScreenSource = [this] { seen.push_back("reset"); };
        t.laserSample = [this](const std::string& json) { seen.push_back("laser " + json); };
        t.applyFullHistory = [this](const ordered_json& s, const std::vector<ordered_json>& e) {
            seen.push_back("full " + s.dump() + " " + std::to_string(e.size()));
        };
        t.applyIncrement = [this](const ordered_json& s, const std::vector<ordered_json>& e) {
            seen.push_back("increment " + s.dump() + " " + std::to_string(e.size()));
        };
        t.hostCallback = [this](const QString& name, const QVariant& value) {
            seen.push_back("host " + name.toStdString() + " " + value.toString().toStdString());
        };
        t.showConnectionToast = [this] { seen.push_back("toast"); };
        t.showBanner = [this](const QString& text) { seen.push_back("banner " + text.left(4).toStdString()); };
        t.answerStatusRequest = [this] { seen.push_back("answer"); };
        t.isInfiniteBoard = [this] { return infinite; };
        t.isOwner = [this] { return owner; };
        dispatcher = std::make_unique<MarsPortDispatcher>(t);
    }

    std::vector<std::string> take() { return std::exchange(seen, {}); }
    void event(const std::string& kind, const std::string& json) {
        PortMessage m = PortEvent{kind, json, false};
        dispatcher->handle(m);
    }
    void status(int64_t code) {
        PortMessage m = PortStatus{code};
        dispatcher->handle(m);
    }
    void history(const char* const* texts, int64_t count, const char* update, int64_t fetchType) {
        MessageContentPair record{texts, count, update, fetchType};
        PortBytes bytes;
        bytes.data.resize(sizeof record);
        std::memcpy(bytes.data.data(), &record, sizeof record);
        PortMessage m = std::move(bytes);
        dispatcher->handle(m);
    }
};

using V = std::vector<std::string>;

}  // namespace

TEST_F(DispatcherFixture, StatusCodeTable) {
    struct Case {
        int64_t code;
        bool infinite, owner;
        V effects;
        std::optional<ConnectionStatus> status;
    } cases[] = {
        {3, false, false, {"toast"}, ConnectionStatus::disConnected},
        {3, true, false, {}, ConnectionStatus::disConnected},
        {4, false, false, {"toast"}, ConnectionStatus::failed},
        {7, false, false, {"host dealDataSucCallback true"}, ConnectionStatus::failed},
        {23, false, false, {"banner 对方 A"}, ConnectionStatus::failed},
        {24, false, false, {"banner 当前白板"}, ConnectionStatus::failed},
        {47, false, false, {}, ConnectionStatus::failed},
        {47, true, true, {"answer"}, ConnectionStatus::failed},
        {2, false, false, {}, ConnectionStatus::connected},
        {5, false, false, {}, ConnectionStatus::connected},
        {99, false, false, {"host shutdownCompleteCallback shut down code: 99"}, ConnectionStatus::closed},
    };
    testsupport::LogCapture log;
    for (const Case& c : cases) {
        infinite = c.infinite;
        owner = c.owner;
        status(c.code);
        EXPECT_EQ(take(), c.effects) << c.code;
        EXPECT_EQ(dispatcher->connectionStatus(), c.status) << c.code;
    }
    EXPECT_TRUE(log.contains("Received raw message type: status"));
    EXPECT_TRUE(log.contains("Callback received: 47"));
}

TEST_F(DispatcherFixture, EventsReachTheirTargetsAndLaserStateChangesOnce) {
    event("syncActionData", R"({"a":{}})");
    event("updateWbStatus", R"({"cp":0})");
    event("changeScreenSource", "");
    event("laserPen", R"({"is_active":true})");
    event("laserPen", R"({"is_active":true})");
    event("laserPen", R"({"is_active":false})");
    event("unknownKind", "{}");
    EXPECT_EQ(take(), (V{R"(action {"a":{}})", R"(status {"cp":0})", "reset", "host laserActiveCallback true",
                         R"(laser {"is_active":true})", R"(laser {"is_active":true})", "host laserActiveCallback false",
                         R"(laser {"is_active":false})"}));
    EXPECT_FALSE(dispatcher->isRemoteLaserActive());
}

TEST_F(DispatcherFixture, PeerCanvasSizesAndLaserFlagsAreChecked) {
    const std::pair<std::string, V> cases[] = {
        {R"({"ws_w":1920,"ws_h":1080,"type":0})", {"size 1920x1080"}},
        {R"({"ws_w":1280.7,"ws_h":720})", {"size 1280x720"}},
        {R"({"ws_w":0,"ws_h":1080})", {}},
        {R"({"ws_w":-5,"ws_h":1080})", {}},
        {R"({"ws_w":1920,"ws_h":1000000000})", {}},
        {R"({"ws_w":"1920","ws_h":1080})", {}},
        {R"({"ws_h":1080})", {}},
        {"not json", {}},
    };
    for (const auto& [json, effects] : cases) {
        event("updateCanvasSize", json);
        EXPECT_EQ(take(), effects) << json;
    }
    event("laserPen", R"({"is_active":"yes"})");
    event("laserPen", "");
    EXPECT_EQ(take(), V{});
}

TEST_F(DispatcherFixture, HistoryByFetchType) {
    const char* texts[] = {R"({"a":{}})", "broken"};
    history(texts, 2, R"({"cp":0})", 0);
    history(texts, 1, nullptr, 1);
    history(nullptr, 0, R"({"cp":1})", 0);  // rebuilt from the status alone
    history(texts, 2, nullptr, 2);
    history(nullptr, 4, nullptr, 0);
    EXPECT_EQ(take(), (V{R"(full {"cp":0} 1)", "increment {} 1", R"(full {"cp":1} 0)"}));

    PortMessage shortRecord = PortBytes{std::vector<uint8_t>(31, 0), nullptr};
    testsupport::LogCapture log;
    dispatcher->handle(shortRecord);
    EXPECT_TRUE(log.contains("Invalid message length: 31"));
    EXPECT_EQ(take(), V{});
}
