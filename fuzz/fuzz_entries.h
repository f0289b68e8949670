#pragma once

// What each fuzz target feeds with one input, shared with the regression test that replays every
// committed input in the normal test suite. Each target enters where outside bytes enter the
// board: the native port (events and history deliveries, through the port reader and the
// dispatch behind it) and the host channel (frames, then the commands they carry).

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "action/f_action_manager.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_name_label.h"
#include "graphic/f_graphic_text.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/f_graphic_type.h"
#include "mars/mars_port_dispatcher.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "parser/f_simple_loader4_remote.h"
#include "parser/f_simple_saver4_remote.h"
#include "platform/port_message.h"
#include "plugins/host_frame_codec.h"
#include "plugins/host_line_reader.h"
#include "plugins/in_memory_host_channel.h"
#include "plugins/pelmora_plugin.h"
#include "quor_api.h"
#include "ui/cursor_indicator/cursor_controller.h"
#include "ui/f_whiteboard_status.h"
#include "ui/f_whiteboard_status_state.h"
#include "ui/gesture_set_registration.h"

namespace fuzzentries {

inline void prepareBoard() {
    FActionType::initialize();
    FGraphicType::initialize();
    auto& gdm = GlobalDataManager::instance();
    if (!gdm.currentUserInfo) gdm.currentUserInfo = FUserInfo::create("1001", FRoleType::owner, "Ann");
}

// Pages "p1" (with a line, a circle, a stroke, a text and a name label), "p2" and "p3", "p1"
// selected.
inline std::shared_ptr<FPageManager> boardWithGraphics() {
    auto manager = std::make_shared<FPageManager>(1600, 900);
    for (const char* id : {"p1", "p2", "p3"}) {
        FPagePtr page = FPage::create();
        page->id = id;
        page->actionManager->delegate = manager;
        manager->addPage(page);
    }
    const FPagePtr p = manager->pages[0];
    auto line = std::make_shared<FGraphicLine>();
    line->gid = "g1";
    line->points = {QPointF(0.1, 0.1), QPointF(0.3, 0.2)};
    auto circle = std::make_shared<FGraphicCircle>();
    circle->gid = "g2";
    circle->setCircle(0.1, 0.5, 0.5);
    auto trace = std::make_shared<FGraphicTrace>();
    trace->gid = "g3";
    trace->setPointList({PenPoint(QPointF(0.2, 0.2)), PenPoint(QPointF(0.25, 0.3))});
    auto text = std::make_shared<FGraphicText>();
    text->gid = "g4";
    text->text = "hi";
    text->fontSize = 0.02;
    auto label = std::make_shared<FGraphicNameLabel>();
    label->gid = "l1";
    label->targetGid = "g1";
    for (const FGraphicPtr& g : std::vector<FGraphicPtr>{line, circle, trace, text, label}) {
        p->graphicManager->addGraphic(g);
    }
    manager->selectPage(0);
    return manager;
}

// Inputs longer than this are not what a peer sends; they only slow the fuzzer down.
inline constexpr std::size_t kMaxInput = 64 * 1024;

// The NUL-separated parts of an input: the texts the library hands over are C strings, so a NUL
// never occurs inside one.
inline std::vector<std::string> splitAtNul(std::string_view text, std::size_t maxParts) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() < maxParts) {
        const std::size_t end = text.find('\0', start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

// A board wired to the port as the screen wires it: the real reader and dispatcher, the remote
// loader on a page manager and the peers' laser controller. What ends up on the pages is then
// measured, painted and written again, as the screen and the next status would.
class PortBoard {
public:
    PortBoard() : manager_(boardWithGraphics()) {
        laser_.startListening();
        MarsPortTargets t;
        t.applyAction = [this](const ordered_json& e) { loader_.loadDataForAsync(e, manager_, true); };
        t.applyStatus = [this](const ordered_json& s) { loader_.loadDataForWBStatus(s, manager_); };
        t.applyCanvasSize = [](int, int) {};
        t.resetScreenSource = [] {};
        t.laserSample = [this](const std::string& json) { laser_.addData(json); };
        t.applyFullHistory = [this](const ordered_json& s, const std::vector<ordered_json>& e) {
            loader_.loadDataFromServer(s, e);
            manager_->release();
            manager_ = loader_.fPageManager;
        };
        t.applyIncrement = [this](const ordered_json& s, const std::vector<ordered_json>& e) {
            loader_.loadIncrementDataFromServer(s, e, manager_);
        };
        t.hostCallback = [](const QString&, const QVariant&) {};
        t.isInfiniteBoard = [] { return false; };
        t.isOwner = [] { return true; };
        dispatcher_ = std::make_unique<MarsPortDispatcher>(t);
    }
    ~PortBoard() {
        laser_.dispose();
        if (manager_) manager_->release();
    }
    PortBoard(const PortBoard&) = delete;
    PortBoard& operator=(const PortBoard&) = delete;

    void handle(PortMessage message) {
        // The port logs and drops what a target throws; so does this.
        try {
            dispatcher_->handle(message);
        } catch (const std::exception&) {
        }
    }

    void drawAndSave() {
        static FSimpleSaver4Remote saver;
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        for (const FPagePtr& page : manager_->pages) {
            if (!page) continue;
            for (const FGraphicPtr& graphic : page->graphicManager->drawingList) {
                (void)graphic->getBound();
                {
                    QPainter painter(&image);
                    graphic->draw(painter);
                }
                if (const auto s = saver.getGraphicSaver(graphic->getType())) (void)s->save4Remote(graphic);
            }
        }
        (void)saver.saveWBStatus4Remote(manager_);
    }

private:
    FSimpleLoader4Remote loader_;
    std::shared_ptr<FPageManager> manager_;
    CursorController laser_;
    std::unique_ptr<MarsPortDispatcher> dispatcher_;
};

// Up to 16 native events, NUL-separated; the first byte of each picks the event's kind and the
// rest is its text.
inline void portEvent(std::string_view input) {
    static const char* const kinds[] = {"syncActionData", "updateWbStatus", "updateCanvasSize",
                                        "changeScreenSource", "laserPen", "other"};
    PortBoard board;
    for (const std::string& part : splitAtNul(input, 16)) {
        if (part.empty()) continue;
        const char* kind = kinds[static_cast<unsigned char>(part[0]) % std::size(kinds)];
        board.handle(PortEvent{kind, part.substr(1), false});
    }
    board.drawAndSave();
}

// One history record, NUL-separated: the update (status) text, then up to 64 sync texts, an empty
// one standing for a null text. Delivered as the full history, then again as an increment.
inline void portHistory(std::string_view input) {
    const std::vector<std::string> parts = splitAtNul(input, 65);
    std::vector<const char*> texts;
    for (std::size_t i = 1; i < parts.size(); ++i) texts.push_back(parts[i].empty() ? nullptr : parts[i].c_str());
    PortBoard board;
    for (int64_t fetchType : {0, 1}) {
        MessageContentPair record{texts.data(), static_cast<int64_t>(texts.size()),
                                  parts[0].empty() ? nullptr : parts[0].c_str(), fetchType};
        PortBytes bytes;
        bytes.data.resize(sizeof record);
        std::memcpy(bytes.data.data(), &record, sizeof record);
        board.handle(std::move(bytes));
    }
    board.drawAndSave();
}

// The bytes a host writes, cut into lines (with a small cap, so the overflow path is reached) and
// read as the local socket channel reads them; the calls' args are taken apart by the plugin.
// The commands themselves are the next target's.
inline void hostFrame(std::string_view input) {
    static const auto channel = std::make_shared<InMemoryHostChannel>();
    static PelmoraPlugin plugin(channel);
    static int commands = 0;
    plugin.callback = [](const QString&, const QString&) { ++commands; };
    HostLineReader reader(4096);
    reader.feed(
        QByteArray(input.data(), static_cast<qsizetype>(input.size())),
        [](const QByteArray& line) {
            if (line.trimmed().isEmpty()) return;
            HostFrameCodec::ParseResult parsed = HostFrameCodec::parse(line);
            if (!parsed.frame) {
                (void)HostFrameCodec::error(parsed.id, QStringLiteral("badFrame"), parsed.error);
                return;
            }
            (void)HostFrameCodec::encode(*parsed.frame);
            if (parsed.frame->kind != HostFrame::Kind::call) return;
            (void)channel->deliver({parsed.frame->method, parsed.frame->args});
        },
        [] { (void)HostFrameCodec::error(nullptr, QStringLiteral("tooLong"), QStringLiteral("frame too long")); });
}

// Up to 16 host commands, NUL-separated, each its type, a newline and its message, carried out
// on one real window (made at the first input and kept).
inline void hostCommand(std::string_view input) {
    static std::shared_ptr<InMemoryHostChannel> channel;
    static FWhiteboardStatus* window = nullptr;
    if (!window) {
        registerGestureSet();
        channel = std::make_shared<InMemoryHostChannel>();
        const auto factory = FWhiteBoardStatusState::hostChannelFactory;
        FWhiteBoardStatusState::hostChannelFactory = [] { return std::shared_ptr<HostChannel>(channel); };
        // Never destroyed: it lives to the end of the process.
        window = new FWhiteboardStatus(QStringList{});
        FWhiteBoardStatusState::hostChannelFactory = factory;
        window->resize(640, 400);
        window->show();
        QCoreApplication::processEvents();
    }
    for (const std::string& part : splitAtNul(input, 16)) {
        const std::size_t newline = part.find('\n');
        const QString type = QString::fromUtf8(part.substr(0, newline));
        const QString message =
            newline == std::string::npos ? QString() : QString::fromUtf8(part.substr(newline + 1));
        // A snapshot would write wherever the input points.
        if (type == QLatin1String("SnapShot")) continue;
        (void)channel->deliverCommand(type, message);
    }
    // Queued drawer messages and repaints of the commands run too.
    QCoreApplication::processEvents();
    channel->sent.clear();
}

}  // namespace fuzzentries
