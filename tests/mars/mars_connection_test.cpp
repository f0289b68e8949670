#include <gtest/gtest.h>

#include <stdexcept>

#include "fake_mars_library.h"
#include "mars/connection_status.h"
#include "mars/mars_connection.h"
#include "support/test_support.h"

namespace {
const std::vector<std::string> kTableOrder = {
    "setInfoModel",          "setMoreInfo",         "startMarsConnection",       "changeScreenSource",
    "leaveWhiteboard",       "closeWhiteboard",     "endMarsConnection",         "setActionContentObserver",
    "register_quor_port",    "initialize_quor_api", "onForeground",              "onNetworkChange",
    "makesureLonglinkConnected", "sendAction4RemoteAsync", "sendWBStatus4RemoteAsync", "sendWBCanvasSizeAsync",
    "sendLaserPenAsync"};
}  // namespace

TEST(MarsConnection, ResolvesEverySymbolOnceInTableOrder) {
    fakemars::reset();
    MarsConnection connection(fakemars::resolver());
    EXPECT_EQ(fakemars::lookups(), kTableOrder);
}

TEST(MarsConnection, AnyMissingSymbolFailsTheConstructor) {
    for (const std::string& missing : {kTableOrder.front(), std::string("register_quor_port"), kTableOrder.back()}) {
        fakemars::reset();
        EXPECT_THROW(MarsConnection(fakemars::resolver({missing})), std::runtime_error) << missing;
        EXPECT_EQ(fakemars::lookups().back(), missing);  // stops at the first gap
    }
}

TEST(MarsConnection, MissingLibraryFileFails) {
    qputenv("TAVRIN_MARS_LIBRARY", "/nonexistent/libTavrinMars.so");
    EXPECT_EQ(MarsConnection::libraryFileName(), "/nonexistent/libTavrinMars.so");
    EXPECT_THROW(MarsConnection(), std::runtime_error);
    qunsetenv("TAVRIN_MARS_LIBRARY");
    EXPECT_TRUE(MarsConnection::libraryFileName().contains("libTavrinMars"));
}

TEST(MarsConnection, WrappersPassUtf8TextsAndStopSendingAfterTheEnd) {
    fakemars::reset();
    MarsConnection connection(fakemars::resolver());
    connection.setInfo(QStringLiteral("小明"), "1001", 1, "s-1", "1000", "127.0.0.1:6379");
    connection.sendAction4Remote(R"({"a":1})");
    connection.sendWBStatus4Remote("{}");
    connection.sendWBCanvasSize("{}");
    connection.sendLaserPen("{}");
    connection.endConnection();
    connection.endConnection();  // a second end does nothing
    testsupport::LogCapture log;
    connection.sendAction4Remote("{}");
    connection.sendLaserPen("{}");

    EXPECT_EQ(fakemars::callNames(),
              (std::vector<std::string>{"setInfoModel", "sendAction4RemoteAsync", "sendWBStatus4RemoteAsync",
                                        "sendWBCanvasSizeAsync", "sendLaserPenAsync", "endMarsConnection"}));
    EXPECT_EQ(fakemars::calls()[0].args,
              (std::vector<std::string>{"小明", "1001", "1", "s-1", "1000", "127.0.0.1:6379"}));
    EXPECT_EQ(fakemars::calls()[1].args[0], R"({"a":1})");
    EXPECT_TRUE(connection.isEnded());
    EXPECT_TRUE(log.contains("Session ended, record not sent"));
}

TEST(ConnectionStatus, FromValueKnowsOnlyTheConnectionStates) {
    const std::pair<int64_t, std::optional<ConnectionStatus>> cases[] = {
        {0, ConnectionStatus::startConnect}, {2, ConnectionStatus::connected}, {4, ConnectionStatus::failed},
        {99, ConnectionStatus::closed},      {5, std::nullopt},                {47, std::nullopt},
        {-1, std::nullopt}};
    for (const auto& [code, status] : cases) EXPECT_EQ(ConnectionStatusUtil::fromValue(code), status) << code;
    EXPECT_EQ(ConnectionStatusUtil::toString(ConnectionStatus::disConnected), "ConnectionStatus.disConnected");
}
