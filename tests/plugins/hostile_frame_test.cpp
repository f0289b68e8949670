// A host writing frames and command messages nested far too deep, over the real local socket into
// a real window. Runs in a child process: a stack overflow fails the test instead of the suite.
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/f_global_data_manager.h"
#include "plugins/host_frame_codec.h"
#include "plugins/host_line_reader.h"
#include "plugins/local_socket_host_channel.h"
#include "support/test_support.h"
#include "ui/f_whiteboard_status.h"
#include "ui/f_whiteboard_status_state.h"
#include "ui/gesture_set_registration.h"

namespace {

using testsupport::waitUntil;

// `levels` levels of lists (100,000: 200 KB) with a key after them.
std::string deepObject(const std::string& deepKey, const std::string& tail, std::size_t levels = 100000) {
    return "{\"" + deepKey + "\":" + std::string(levels, '[') + std::string(levels, ']') + "," + tail + "}";
}

int hostileHostSession() {
    testsupport::LogCapture log;
    const QString name = "wb-test-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    GlobalDataManager::resetForTest();
    registerGestureSet();
    FWhiteBoardStatusState::hostChannelFactory = [name] {
        auto channel = std::make_shared<LocalSocketHostChannel>();
        channel->listen(name);
        return std::shared_ptr<HostChannel>(channel);
    };
    auto window = std::make_unique<FWhiteboardStatus>(QStringList{});
    window->resize(640, 400);
    window->show();

    QLocalSocket host;
    std::vector<HostFrame> frames;
    HostLineReader reader(HostFrameCodec::maxLineBytes);
    QObject::connect(&host, &QLocalSocket::readyRead, [&] {
        reader.feed(
            host.readAll(),
            [&](const QByteArray& line) {
                if (auto parsed = HostFrameCodec::parse(line); parsed.frame) frames.push_back(*parsed.frame);
            },
            [] {});
    });
    host.connectToServer(name);
    if (!waitUntil([&] { return host.state() == QLocalSocket::ConnectedState; })) return 2;

    // A frame whose args are deep; a command whose message is deep; then a good command.
    host.write(QByteArray::fromStdString(R"({"t":"call","id":1,"method":"m","args":)" +
                                         deepObject("a", R"("type":"tool_pen")") + "}\n"));
    // A message as deep as its length allows (a longer one is not read at all).
    host.write(HostFrameCodec::call(2, "m", {{"type", "tool_pen"}, {"message", deepObject("a", R"("color":"#00BF50")", 32000)}}));
    host.write(HostFrameCodec::call(3, "m", {{"type", "tool_pen"}, {"message", R"({"color":"#FF0000"})"}}));
    // A frame and a message one past the limits of a frame; a message just within them.
    const std::size_t entries = HostFrameCodec::maxFrameEntries;
    host.write(HostFrameCodec::call(4, "m", {{"type", "tool_pen"}, {"l", ordered_json::parse(testsupport::jsonOfZeros(entries + 1))}}));
    const std::string pastValues = testsupport::jsonOfValues(HostFrameCodec::maxFrameValues + 1, entries);
    host.write(HostFrameCodec::call(5, "m", {{"type", "tool_pen"}, {"message", pastValues}}));
    host.write(HostFrameCodec::call(
        6, "m", {{"type", "tool_pen"}, {"message", R"({"color":"#0000FF","l":)" + testsupport::jsonOfZeros(entries) + "}"}}));
    host.flush();
    const auto answered = [&](int id) {
        for (const auto& f : frames)
            if (f.kind != HostFrame::Kind::call && f.id == id) return &f;
        return static_cast<const HostFrame*>(nullptr);
    };
    if (!waitUntil([&] { return answered(6) != nullptr; })) return 3;
    bool ok = true;
    // What failed goes to the test's output.
    const auto check = [&ok](bool held, const char* what) {
        if (!held) std::fprintf(stderr, "failed: %s\n", what);
        ok = ok && held;
    };
    // A line refused while parsing has no id to answer with.
    const HostFrame* first = answered(1) ? answered(1) : !frames.empty() ? &frames.front() : nullptr;
    check(first && first->kind == HostFrame::Kind::error && first->id.is_null() && first->code == "badFrame" &&
              first->message.contains("nesting deeper than 64"),
          "the deep frame is answered with badFrame");
    check(answered(2) && answered(2)->kind == HostFrame::Kind::reply, "the deep message is answered");
    check(log.contains("---f host message refused: nesting deeper than 64"), "the deep message is logged");
    check(std::any_of(frames.begin(), frames.end(),
                      [](const HostFrame& f) {
                          return f.kind == HostFrame::Kind::error && f.id.is_null() &&
                                 f.message.contains("a list longer than 1000 entries");
                      }),
          "the frame with too long a list is answered with badFrame");
    check(answered(5) && answered(5)->kind == HostFrame::Kind::reply, "the message of too many values is answered");
    check(log.contains("---f host message refused: more than 10000 values"), "the message of too many values is logged");
    check(window->state().penColor == QColor(0, 0, 0xFF), "the good commands run");
    window.reset();
    FWhiteBoardStatusState::hostChannelFactory = nullptr;
    return ok ? 0 : 1;
}

}  // namespace

TEST(HostileHostDeathTest, DeepFramesAndMessagesAreRefusedAndTheWindowGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(hostileHostSession()), ::testing::ExitedWithCode(0), "");
}
