// The host channel's input path with one input as the bytes a host writes: lines cut by the line
// reader (with a small cap, so the overflow path is reached), frames read by the codec, calls
// answered by the plugin and their commands carried out on a real screen state.
#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "plugins/host_frame_codec.h"
#include "plugins/host_line_reader.h"
#include "plugins/in_memory_host_channel.h"
#include "ui/f_whiteboard_status.h"
#include "ui/f_whiteboard_status_state.h"
#include "ui/gesture_set_registration.h"

namespace {
std::shared_ptr<InMemoryHostChannel> g_channel;
FWhiteboardStatus* g_window = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the window it holds lives to the end of the process too.
    new QApplication(*argc, *argv);
    registerGestureSet();
    g_channel = std::make_shared<InMemoryHostChannel>();
    FWhiteBoardStatusState::hostChannelFactory = [] { return std::shared_ptr<HostChannel>(g_channel); };
    g_window = new FWhiteboardStatus(QStringList{});
    g_window->resize(640, 400);
    g_window->show();
    QCoreApplication::processEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    HostLineReader reader(4096);
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    reader.feed(
        bytes,
        [](const QByteArray& line) {
            HostFrameCodec::ParseResult parsed = HostFrameCodec::parse(line);
            if (!parsed.frame) {
                (void)HostFrameCodec::error(parsed.id, QStringLiteral("badFrame"), parsed.error);
                return;
            }
            (void)HostFrameCodec::encode(*parsed.frame);
            if (parsed.frame->kind != HostFrame::Kind::call) return;
            // A snapshot would write wherever the input points.
            const auto type = parsed.frame->args.find("type");
            if (type != parsed.frame->args.end() && *type == "SnapShot") return;
            (void)g_channel->deliver({parsed.frame->method, parsed.frame->args});
        },
        [] {});
    // Queued drawer messages and repaints of the commands run too.
    QCoreApplication::processEvents();
    g_channel->sent.clear();
    return 0;
}
