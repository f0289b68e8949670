#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <string>
#include <tuple>
#include <vector>

#include "plugins/host_frame_codec.h"
#include "plugins/host_line_reader.h"
#include "support/test_support.h"

namespace {

TEST(HostFrameCodec, ReadsTheThreeFrameKinds) {
    auto call = HostFrameCodec::parse(R"({"t":"call","id":4,"method":"m","args":{"type":"tool_pen"}})");
    ASSERT_TRUE(call.frame);
    EXPECT_EQ(call.frame->kind, HostFrame::Kind::call);
    EXPECT_EQ(call.frame->id, 4);
    EXPECT_EQ(call.frame->method, "m");
    EXPECT_EQ(call.frame->args["type"], "tool_pen");

    auto reply = HostFrameCodec::parse("{\"t\":\"reply\",\"id\":7,\"result\":null}\r");
    ASSERT_TRUE(reply.frame);
    EXPECT_EQ(reply.frame->kind, HostFrame::Kind::reply);

    auto error = HostFrameCodec::parse(R"({"t":"error","id":7,"code":"notImplemented","message":"x"})");
    ASSERT_TRUE(error.frame);
    EXPECT_EQ(error.frame->kind, HostFrame::Kind::error);
    EXPECT_EQ(error.frame->code, "notImplemented");
    // An error that answers no call carries a null id.
    auto unanswered = HostFrameCodec::parse(R"({"t":"error","id":null,"code":"busy","message":"x"})");
    ASSERT_TRUE(unanswered.frame);
    EXPECT_TRUE(unanswered.frame->id.is_null());
}

TEST(HostFrameCodec, AMemberNamedTwiceTakesItsLaterValue) {
    auto call = HostFrameCodec::parse(
        R"({"t":"reply","id":1,"t":"call","id":2,"method":"m","args":{"type":"tool_pen","type":"tool_undo"}})");
    ASSERT_TRUE(call.frame);
    EXPECT_EQ(call.frame->kind, HostFrame::Kind::call);
    EXPECT_EQ(call.frame->id, 2);
    EXPECT_EQ(call.frame->args, ordered_json::parse(R"({"type":"tool_undo"})"));
}

TEST(HostFrameCodec, RefusesLinesThatAreNotFramesAndKeepsTheirId) {
    struct Case {
        const char* line;
        bool hasId;
    };
    const std::vector<Case> cases = {
        {"not json", false},
        {"[1,2]", false},
        {"\"text\"", false},
        {R"({"id":3,"method":"m"})", true},
        {R"({"t":"call","method":"m"})", false},
        {R"({"t":"call","id":"3","method":"m"})", false},
        {R"({"t":"call","id":3})", true},
        {R"({"t":"call","id":3,"method":5})", true},
        {R"({"t":"call","id":3,"method":"m","args":"type"})", true},
        {R"({"t":"ping","id":3})", true},
        {R"({"t":"reply","id":null})", false},
        {R"({"t":"error"})", false},
        {"{\"t\":\"call\",\"id\":3,\"method\":\"m\"", false},
    };
    for (const Case& c : cases) {
        auto parsed = HostFrameCodec::parse(c.line);
        EXPECT_FALSE(parsed.frame) << c.line;
        EXPECT_FALSE(parsed.error.isEmpty()) << c.line;
        EXPECT_EQ(parsed.id.is_null(), !c.hasId) << c.line;
    }
}

// Frames nest no deeper than peer records, but their texts may fill a line (a snapshot's
// background picture travels as one).
TEST(HostFrameCodec, TextsMayFillALineWhileNestingIsBounded) {
    const std::string picture(300000, 'A');
    auto big = HostFrameCodec::parse(HostFrameCodec::call(1, "m", {{"type", "SnapShot"}, {"message", picture}}).chopped(1));
    ASSERT_TRUE(big.frame) << big.error.toStdString();
    EXPECT_EQ(big.frame->args["message"], picture);

    const auto nested = [](int depth) {
        return QByteArray::fromStdString(R"({"t":"call","id":2,"method":"m","args":{"a":)" + std::string(depth - 2, '[') +
                                         std::string(depth - 2, ']') + "}}");
    };
    EXPECT_TRUE(HostFrameCodec::parse(nested(64)).frame);
    auto deep = HostFrameCodec::parse(nested(65));
    EXPECT_FALSE(deep.frame);
    EXPECT_TRUE(deep.error.contains("nesting deeper than 64 levels")) << deep.error.toStdString();
}

// A frame holds no more entries, members and values than its limits; the last one fits.
TEST(HostFrameCodec, AFrameTakesItsLimitsAndNotOneMore) {
    const std::size_t entries = HostFrameCodec::maxFrameEntries;
    // The frame itself, "t", "id", "method" and "args" are five of its values.
    const std::size_t values = HostFrameCodec::maxFrameValues - 5;
    const std::vector<std::tuple<std::string, std::string, const char*>> cases = {
        {testsupport::jsonOfMembers(entries), testsupport::jsonOfMembers(entries + 1),
         "an object of more than 1000 members"},
        {R"({"l":)" + testsupport::jsonOfZeros(entries) + "}", R"({"l":)" + testsupport::jsonOfZeros(entries + 1) + "}",
         "a list longer than 1000 entries"},
        {R"({"v":)" + testsupport::jsonOfValues(values, entries) + "}",
         R"({"v":)" + testsupport::jsonOfValues(values + 1, entries) + "}", "more than 10000 values"},
    };
    for (const auto& [under, past, why] : cases) {
        const auto frame = [](const std::string& args) {
            return QByteArray::fromStdString(R"({"t":"call","id":7,"method":"m","args":)" + args + "}");
        };
        EXPECT_TRUE(HostFrameCodec::parse(frame(under)).frame) << why;
        const auto refused = HostFrameCodec::parse(frame(past));
        EXPECT_FALSE(refused.frame) << why;
        EXPECT_TRUE(refused.error.contains(QString::fromLatin1(why))) << refused.error.toStdString();
    }
}

TEST(HostFrameCodec, WritesOneCompactLinePerFrameThatReadsBack) {
    ordered_json args = {{"message", "a\nb"}};
    const QByteArray bytes = HostFrameCodec::call(9, "undoEnableCompleteCallback", args);
    EXPECT_EQ(bytes.count('\n'), 1);
    ASSERT_TRUE(bytes.endsWith('\n'));
    EXPECT_EQ(bytes,
              "{\"t\":\"call\",\"id\":9,\"method\":\"undoEnableCompleteCallback\","
              "\"args\":{\"message\":\"a\\nb\"}}\n");
    auto back = HostFrameCodec::parse(bytes.chopped(1));
    ASSERT_TRUE(back.frame);
    EXPECT_EQ(back.frame->args["message"], "a\nb");

    EXPECT_EQ(HostFrameCodec::reply(2, nullptr), "{\"t\":\"reply\",\"id\":2,\"result\":null}\n");
    EXPECT_EQ(HostFrameCodec::error(nullptr, "busy", "x"),
              "{\"t\":\"error\",\"id\":null,\"code\":\"busy\",\"message\":\"x\"}\n");
}

TEST(HostLineReader, CutsLinesAcrossChunksAndDropsOversizedOnesWhole) {
    HostLineReader reader(8);
    std::vector<QByteArray> lines;
    int overflows = 0;
    auto feed = [&](const QByteArray& bytes) {
        reader.feed(
            bytes, [&](const QByteArray& l) { lines.push_back(l); }, [&] { ++overflows; });
    };
    feed("ab");
    feed("c\nde\n\nf");
    EXPECT_EQ(lines, (std::vector<QByteArray>{"abc", "de", ""}));
    // "f" plus eight more bytes pass the cap: the whole line goes, over however many chunks.
    feed("12345678");
    feed("9999");
    EXPECT_EQ(overflows, 1);
    feed("99\nok\n");
    EXPECT_EQ(overflows, 1);
    EXPECT_EQ(lines.back(), "ok");
    EXPECT_EQ(reader.pendingBytes(), 0);
    // A line of exactly the cap is kept.
    feed("12345678\n");
    EXPECT_EQ(lines.back(), "12345678");
}

}  // namespace
