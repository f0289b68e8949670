#include "host_script.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <vector>

#include "support/test_support.h"

namespace {

using testsupport::waitUntil;

TEST(HostScript, ReadsEachKindOfLine) {
    struct Case {
        QString text;
        bool isLine;
        HostScript::Line::Kind kind;
        QString name;
        QString message;
        std::optional<ordered_json> value;
        int ms;
    };
    using K = HostScript::Line::Kind;
    // Past the record limits (copying it would overflow the stack): no callback carries it, so it
    // is taken as text.
    const QString deep = QStringLiteral("{\"a\":") + QString(100000, '[') + QString(100000, ']') + ",\"b\":1}";
    const std::vector<Case> cases = {
        {"# comment", false, K::command, "", "", std::nullopt, 0},
        {"   ", false, K::command, "", "", std::nullopt, 0},
        {"tool_undo", true, K::command, "tool_undo", "", std::nullopt, 0},
        {R"(tool_pen {"color": "#FF0000", "size": "m"})", true, K::command, "tool_pen",
         R"({"color": "#FF0000", "size": "m"})", std::nullopt, 0},
        {"sleep 250", true, K::sleep, "", "", std::nullopt, 250},
        {"wait dealDataSucCallback", true, K::wait, "dealDataSucCallback", "", std::nullopt,
         HostScript::defaultWaitMs},
        {"wait undoEnableCompleteCallback true", true, K::wait, "undoEnableCompleteCallback", "", true,
         HostScript::defaultWaitMs},
        {"wait undoEnableCompleteCallback false 3000", true, K::wait, "undoEnableCompleteCallback", "", false,
         3000},
        {"wait snapShotSaveSucCallback 500", true, K::wait, "snapShotSaveSucCallback", "", std::nullopt, 500},
        {"wait snapShotSaveSucCallback /tmp/a b.png 500", true, K::wait, "snapShotSaveSucCallback", "",
         ordered_json("/tmp/a b.png"), 500},
        {R"(wait shutdownCompleteCallback "shut down code: 99")", true, K::wait, "shutdownCompleteCallback",
         "", ordered_json("shut down code: 99"), HostScript::defaultWaitMs},
        {"wait bgColorChangeCallback * 100", true, K::wait, "bgColorChangeCallback", "", std::nullopt, 100},
        {"wait bgColorChangeCallback " + deep, true, K::wait, "bgColorChangeCallback", "",
         ordered_json(deep.toStdString()), HostScript::defaultWaitMs},
    };
    for (const Case& c : cases) {
        QString error;
        auto line = HostScript::parseLine(c.text, &error);
        EXPECT_TRUE(error.isEmpty()) << c.text.toStdString();
        ASSERT_EQ(line.has_value(), c.isLine) << c.text.toStdString();
        if (!line) continue;
        EXPECT_EQ(line->kind, c.kind) << c.text.toStdString();
        EXPECT_EQ(line->name, c.name) << c.text.toStdString();
        EXPECT_EQ(line->message, c.message) << c.text.toStdString();
        EXPECT_EQ(line->value, c.value) << c.text.toStdString();
        EXPECT_EQ(line->ms, c.ms) << c.text.toStdString();
    }
    for (const char* bad : {"sleep", "sleep soon", "sleep -5", "wait"}) {
        QString error;
        EXPECT_FALSE(HostScript::parseLine(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

struct ScriptFixture : ::testing::Test {
    std::vector<std::pair<QString, QString>> sent;
    QStringList printed;
    std::optional<int> exitCode;
    // Each command's call id is its place among the commands sent (1, 2, ...).
    HostScript script{[this](const QString& t, const QString& m) {
                          sent.emplace_back(t, m);
                          return qint64(sent.size());
                      },
                      [this](const QString& line) { printed << line; }};

    ScriptFixture() {
        QObject::connect(&script, &HostScript::finished, [this](int code) { exitCode = code; });
    }
    void run(const QStringList& lines) {
        for (const QString& l : lines) script.appendLine(l);
        script.endInput();
    }
};

TEST_F(ScriptFixture, SendsCommandsAndHoldsAtAWaitUntilItsValueComes) {
    run({"JoinWhiteBoard {\"number\":\"1\"}", "wait undoEnableCompleteCallback true", "tool_undo"});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second, "{\"number\":\"1\"}");
    script.onCallback("undoEnableCompleteCallback", false);
    script.onCallback("redoEnableCompleteCallback", true);
    EXPECT_EQ(sent.size(), 1u);
    script.onCallback("undoEnableCompleteCallback", true);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].first, "tool_undo");
    script.onReply(1);
    script.onReply(2);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(printed.contains("<- undoEnableCompleteCallback false"));
    EXPECT_TRUE(printed.contains("<- redoEnableCompleteCallback true"));
}

TEST_F(ScriptFixture, AWaitCountsACallbackSinceTheLastCommandButNotAnOlderOne) {
    script.appendLine("tool_pen {}");
    script.onCallback("dealDataSucCallback", true);
    // Came after the last command, before the wait line: counts.
    script.appendLine("wait dealDataSucCallback");
    EXPECT_FALSE(script.isFinished());
    script.appendLine("tool_undo");
    EXPECT_EQ(sent.size(), 2u);
    script.onCallback("textInputCallback", true);
    // Sent before the last command: does not count.
    script.appendLine("tool_redo");
    script.appendLine("wait textInputCallback true 30");
    script.endInput();
    EXPECT_TRUE(waitUntil([&] { return exitCode.has_value(); }));
    EXPECT_EQ(exitCode, 1);
}

TEST_F(ScriptFixture, AWaitThatTimesOutStopsTheScriptWithOne) {
    run({"wait snapShotSaveSucCallback 20", "tool_undo"});
    ASSERT_TRUE(waitUntil([&] { return exitCode.has_value(); }));
    EXPECT_EQ(*exitCode, 1);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(printed.last().contains("timed out"));
}

TEST_F(ScriptFixture, TheEndWaitsForEveryAnswerAndAFailedCommandEndsWithFour) {
    // The first command's reply comes while the script runs, the last two after its input ended.
    script.appendLine("tool_pen {}");
    script.onReply(1);
    run({R"(SnapShot {"filePath":"board.png"})", "tool_undo"});
    EXPECT_FALSE(exitCode.has_value());
    script.onReply(3);
    EXPECT_FALSE(exitCode.has_value());
    script.onError(ordered_json(2), "snapshotFailed", "not an absolute path: board.png");
    EXPECT_EQ(exitCode, 4);
    EXPECT_EQ(printed.last(), "!! error snapshotFailed (call 2): not an absolute path: board.png");
}

TEST_F(ScriptFixture, EndsWithZeroOnceEveryCommandIsTaken) {
    run({"tool_pen {}", "tool_undo"});
    script.onReply(2);
    EXPECT_FALSE(exitCode.has_value());
    // An answer to no call of ours settles nothing.
    script.onReply(7);
    EXPECT_FALSE(exitCode.has_value());
    script.onReply(1);
    EXPECT_EQ(exitCode, 0);
}

TEST_F(ScriptFixture, AnAnswerThatNeverComesEndsWithOneAndIsNamed) {
    script.setAnswerWaitMs(20);
    run({"tool_pen {}", R"(SnapShot {"filePath":"/tmp/x.png"})"});
    script.onReply(1);
    ASSERT_TRUE(waitUntil([&] { return exitCode.has_value(); }));
    EXPECT_EQ(*exitCode, 1);
    EXPECT_EQ(printed.last(), "!! timed out after 20 ms waiting for the answer to SnapShot on line 2 (call 2)");
}

TEST_F(ScriptFixture, SleepsThenGoesOnAndABadLineStopsWithTwo) {
    run({"sleep 20", "tool_undo", "sleep x", "tool_redo"});
    EXPECT_TRUE(sent.empty());
    ASSERT_TRUE(waitUntil([&] { return exitCode.has_value(); }));
    EXPECT_EQ(*exitCode, 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "tool_undo");
}

}  // namespace

TEST_F(ScriptFixture, EchoesAJoinWithItsServerPasswordHidden) {
    const QString join = R"(JoinWhiteBoard {"number":"1","marsHost":"redis://board:s3cret@127.0.0.1:6390"})";
    run({join});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].second.contains("redis://board:s3cret@127.0.0.1:6390"));
    EXPECT_TRUE(
        printed.contains(R"(-> JoinWhiteBoard {"number":"1","marsHost":"redis://board:***@127.0.0.1:6390"})"))
        << printed.join('\n').toStdString();
    EXPECT_FALSE(printed.join('\n').contains("s3cret"));
}
