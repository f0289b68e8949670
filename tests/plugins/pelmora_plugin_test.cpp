/*
 * Checks PelmoraPlugin without a socket: InMemoryHostChannel hands a call straight to the plugin
 * and returns its HostReply, and keeps outgoing callbacks in `sent`. A command goes from deliver()
 * through the plugin's checks to `callback`, or to `answeringCallback` for a snapshot. For a plain
 * command the reply tells whether the arguments were accepted: one that throws, is too long or
 * finds no callback is still answered without an error code, and its trouble goes to the log.
 */
#include "plugins/pelmora_plugin.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "plugins/in_memory_host_channel.h"
#include "support/test_support.h"

namespace {

struct PluginFixture : ::testing::Test {
    std::shared_ptr<InMemoryHostChannel> channel = std::make_shared<InMemoryHostChannel>();
    PelmoraPlugin plugin{channel};
    std::vector<std::pair<QString, QString>> commands;

    PluginFixture() {
        plugin.callback = [this](const QString& type, const QString& message) {
            commands.emplace_back(type, message);
        };
    }
};

TEST_F(PluginFixture, AnswersThenHandsTypeAndMessageToTheCallback) {
    HostReply reply = channel->deliverCommand("tool_pen", R"({"color":"#FF0000"})");
    EXPECT_FALSE(reply.errorCode);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, "tool_pen");
    EXPECT_EQ(commands[0].second, R"({"color":"#FF0000"})");

    // Without "message" (or null) the command gets an empty text.
    channel->deliver({"any", {{"type", "tool_undo"}}});
    // The method name is "any" here and "hostCommand" elsewhere; the command runs just the same,
    // as `type` decides what it is.
    channel->deliver({"any", {{"type", "tool_redo"}, {"message", nullptr}}});
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[1], std::make_pair(QString("tool_undo"), QString()));
    EXPECT_EQ(commands[2].second, QString());
}

TEST_F(PluginFixture, RefusesArgsWithoutTypeTextOrWithMessageNotText) {
    testsupport::LogCapture log;
    // Null is refused for `type` though it passes for `message`. Each entry must be stopped before
    // the callback, which is why `commands` stays empty.
    const std::vector<ordered_json> bad = {
        ordered_json::object(),
        {{"type", 3}},
        {{"type", nullptr}},
        {{"message", "{}"}},
        {{"type", "tool_pen"}, {"message", {{"color", "#FF0000"}}}},
        {{"type", "tool_pen"}, {"message", 1}},
    };
    for (const ordered_json& args : bad) {
        HostReply reply = channel->deliver({"hostCommand", args});
        // Stops the test before the next line reads an empty optional.
        ASSERT_TRUE(reply.errorCode) << args.dump();
        EXPECT_EQ(*reply.errorCode, "badArgs");
    }
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(log.contains("host call"));
}

// Only a snapshot's message (its picture) may be long: any other one past the limit is answered,
// logged and not run, and the next command runs.
TEST_F(PluginFixture, ALongMessageRunsOnlyForASnapshot) {
    testsupport::LogCapture log;
    std::vector<QString> snapshots;
    plugin.answeringCallback = [&](const QString&, const QString& message, const HostChannel::Responder& answer) {
        snapshots.push_back(message);
        answer(HostReply::ok());
    };
    // 28 is the length of the fixed text: 26 characters up to the opening quote of pad's value and
    // 2 after the filling. With 65536 as the limit that leaves 65508 times x. All of it is ASCII,
    // so characters and bytes count the same.
    const QString atLimit = R"({"color":"#FF0000","pad":")" +
                            QString(qsizetype(PelmoraPlugin::kMaxMessageBytes) - 28, QLatin1Char('x')) + R"("})";
    ASSERT_EQ(atLimit.size(), qsizetype(PelmoraPlugin::kMaxMessageBytes));
    // One space more makes 65537 bytes: the host gets no error, yet the command does not run.
    EXPECT_FALSE(channel->deliverCommand("tool_pen", atLimit + " ").errorCode);
    EXPECT_TRUE(log.contains("---f host message refused: longer than 65536 bytes, tool_pen ignored"));
    EXPECT_TRUE(commands.empty());
    channel->deliverCommand("tool_pen", atLimit);
    channel->deliverCommand("SnapShot", atLimit + " ");
    // One entry, from the message exactly at the limit; the snapshot went to its own callback.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].second, atLimit);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0], atLimit + " ");
}

TEST_F(PluginFixture, ACommandThatThrowsIsLoggedAndTheNextOneRuns) {
    testsupport::LogCapture log;
    plugin.callback = [this](const QString& type, const QString& message) {
        // The plugin catches this, so deliverCommand returns as usual and the next command is
        // taken.
        if (type == "boom") throw std::runtime_error("bad message");
        commands.emplace_back(type, message);
    };
    EXPECT_FALSE(channel->deliverCommand("boom").errorCode);
    EXPECT_TRUE(log.contains("An error occurred: bad message"));
    channel->deliverCommand("tool_eraser");
    EXPECT_EQ(commands.size(), 1u);
}

TEST_F(PluginFixture, EachCallbackGoesOutUnderItsNameWithItsMessage) {
    plugin.undoEnableCompleteCallback(true);
    plugin.redoEnableCompleteCallback(false);
    plugin.clearEnableCompleteCallback(true);
    plugin.bgColorChangeCallback(false);
    plugin.snapShotSaveSucCallback("/tmp/a.png");
    plugin.shutdownCompleteCallback();
    plugin.dealDataSucCallback();
    plugin.laserActiveCallback(true);
    plugin.textInputCallback();
    // In the order of the calls above, as the loop compares by index. The callbacks without a
    // parameter still carry a fixed message: true, or the shutdown text.
    const std::vector<std::pair<QString, ordered_json>> expected = {
        {"undoEnableCompleteCallback", true},
        {"redoEnableCompleteCallback", false},
        {"clearEnableCompleteCallback", true},
        {"bgColorChangeCallback", false},
        {"snapShotSaveSucCallback", "/tmp/a.png"},
        {"shutdownCompleteCallback", "shut down code: 99"},
        {"dealDataSucCallback", true},
        {"laserActiveCallback", true},
        {"textInputCallback", true},
    };
    ASSERT_EQ(channel->sent.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(channel->sent[i].method, expected[i].first);
        EXPECT_EQ(channel->sent[i].args, (ordered_json{{"message", expected[i].second}}));
    }
}

TEST_F(PluginFixture, CallbacksWithoutAHostAreDroppedWithALog) {
    testsupport::LogCapture log;
    channel->hostConnected = false;
    plugin.undoEnableCompleteCallback(true);
    EXPECT_TRUE(channel->sent.empty());
    EXPECT_TRUE(log.contains("undoEnableCompleteCallback"));
}

// Built without the fixture, whose constructor would install the callback.
TEST(PelmoraPlugin, ACommandBeforeTheCallbackIsInstalledIsAnsweredAndLogged) {
    testsupport::LogCapture log;
    auto channel = std::make_shared<InMemoryHostChannel>();
    PelmoraPlugin plugin(channel);
    EXPECT_FALSE(channel->deliverCommand("tool_pen", "{}").errorCode);
    EXPECT_TRUE(log.contains("tool_pen"));
}

}  // namespace
