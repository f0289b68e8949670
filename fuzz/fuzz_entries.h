#pragma once

// What each fuzz target feeds with one input, shared with the regression test that replays every
// committed input in the normal test suite. Each target enters where outside bytes enter the
// program: the network library's posting table (into the real port queue, then the screen's
// dispatcher, the remote loader and the painter of a real window), the bytes a host writes into
// the real local-socket channel, and the host's commands carried out on that window.

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalSocket>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "action/f_action.h"
#include "action/f_action_draw_circle.h"
#include "action/f_action_draw_line.h"
#include "action/f_action_draw_text.h"
#include "action/f_action_draw_trace.h"
#include "action/f_action_manager.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_name_label.h"
#include "graphic/f_graphic_text.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/f_graphic_type.h"
#include "mars/mars_connection.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "painter/custom_painter/grid_drawable.h"
#include "parser/f_simple_saver4_remote.h"
#include "platform/port_registry.h"
#include "platform/record_text.h"
#include "plugins/host_frame_codec.h"
#include "plugins/in_memory_host_channel.h"
#include "plugins/local_socket_host_channel.h"
#include "plugins/pelmora_plugin.h"
#include "quor_api.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/f_whiteboard_status.h"
#include "ui/f_whiteboard_status_state.h"
#include "ui/gesture_set_registration.h"
#include "utils/network_info_source.h"
#include "utils/network_monitor.h"

namespace fuzzentries {

inline void prepareBoard() {
    FActionType::initialize();
    FGraphicType::initialize();
    auto& gdm = GlobalDataManager::instance();
    if (!gdm.currentUserInfo) gdm.currentUserInfo = FUserInfo::create("1001", FRoleType::owner, "Ann");
}

// Inputs longer than this are not what a peer or a host sends in one go; they only slow the
// fuzzer down. Larger cases are committed as regression inputs, which the tests replay whole.
inline constexpr std::size_t kMaxInput = 64 * 1024;

// The folder every target may write into (snapshots, the host channel's socket); nothing is
// written anywhere else. Removed when the process ends. In memory where the system has such a
// folder: a snapshot's write is synced to disk, which would cost more than the rest of an input.
inline const QString& scratch() {
    static const QFileInfo memory(QStringLiteral("/dev/shm"));
    static QTemporaryDir dir((memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath()) +
                             QStringLiteral("/wb-fuzz-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::abort();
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

// A peer's history of that board: its status (a grid on "p1") and the envelopes that drew the
// line, the circle, the stroke and the text.
inline std::vector<std::string> seedHistory() {
    const auto manager = boardWithGraphics();
    const FPagePtr p = manager->pages[0];
    const auto g = [&](const char* gid) { return p->graphicManager->getGraphicById(gid); };
    const auto user = FUserInfo::create("2002", FRoleType::participant, "Bob");
    std::vector<FActionPtr> actions;
    auto line = std::make_shared<FActionDrawLine>(p);
    line->graphic = g("g1");
    actions.push_back(line);
    auto circle = std::make_shared<FActionDrawCircle>(p);
    circle->graphic = g("g2");
    actions.push_back(circle);
    auto trace = std::make_shared<FActionDrawTrace>(p);
    trace->graphic = std::dynamic_pointer_cast<FGraphicTrace>(g("g3"));
    actions.push_back(trace);
    auto text = std::make_shared<FActionDrawText>(p);
    text->graphic = std::dynamic_pointer_cast<FGraphicText>(g("g4"));
    actions.push_back(text);

    FSimpleSaver4Remote saver;
    p->bgDrawable = std::make_shared<GridDrawable>();
    std::vector<std::string> texts{saver.saveWBStatus4Remote(manager).dump()};
    int n = 0;
    for (const FActionPtr& a : actions) {
        a->id = QStringLiteral("B%1").arg(++n);
        a->state = FAction::kStateEnded;
        a->userInfo = user;
        texts.push_back(saver.saveAction4Remote(a, 1700000000000 + n).dump());
    }
    manager->release();
    return texts;
}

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

// The network library as the board sees it, doing nothing: what the board hands it (the posting
// table and the port) is kept, so the targets post exactly as the library does.
namespace library {

inline const QuorApi*& api() {
    static const QuorApi* table = nullptr;
    return table;
}
inline int32_t& port() {
    static int32_t id = 0;
    return id;
}

inline void noText(const char*) {}
inline void noInfo(const char*, const char*, int32_t, const char*, const char*, const char*) {}
inline void noMoreInfo(int32_t, int32_t) {}
inline int32_t start() { return 0; }
inline void nothing() {}
inline void noObserver(void (*)(const char*, const char*)) {}
inline void registerPort(int32_t id) { port() = id; }
inline void initializeApi(void* table) { api() = static_cast<const QuorApi*>(table); }
inline void noForeground(int8_t) {}

inline void* resolve(const char* symbol) {
    const std::pair<const char*, void*> table[] = {
        {"setInfoModel", reinterpret_cast<void*>(&noInfo)},
        {"setMoreInfo", reinterpret_cast<void*>(&noMoreInfo)},
        {"startMarsConnection", reinterpret_cast<void*>(&start)},
        {"changeScreenSource", reinterpret_cast<void*>(&nothing)},
        {"leaveWhiteboard", reinterpret_cast<void*>(&nothing)},
        {"closeWhiteboard", reinterpret_cast<void*>(&nothing)},
        {"endMarsConnection", reinterpret_cast<void*>(&nothing)},
        {"setActionContentObserver", reinterpret_cast<void*>(&noObserver)},
        {"register_quor_port", reinterpret_cast<void*>(&registerPort)},
        {"initialize_quor_api", reinterpret_cast<void*>(&initializeApi)},
        {"onForeground", reinterpret_cast<void*>(&noForeground)},
        {"onNetworkChange", reinterpret_cast<void*>(&nothing)},
        {"makesureLonglinkConnected", reinterpret_cast<void*>(&nothing)},
        {"sendAction4RemoteAsync", reinterpret_cast<void*>(&noText)},
        {"sendWBStatus4RemoteAsync", reinterpret_cast<void*>(&noText)},
        {"sendWBCanvasSizeAsync", reinterpret_cast<void*>(&noText)},
        {"sendLaserPenAsync", reinterpret_cast<void*>(&noText)},
    };
    for (const auto& [name, address] : table)
        if (std::strcmp(name, symbol) == 0) return address;
    return nullptr;
}

}  // namespace library

// A computer whose Wi-Fi reaches the internet and never changes.
class SteadyNetwork final : public NetworkInfoSource {
public:
    std::vector<ConnectivityResult> checkConnectivity() override { return {ConnectivityResult::wifi}; }
    bool hasInternetAccess() override { return true; }
    void startWatching() override {}
    void stopWatching() override {}
    QString name() const override { return QStringLiteral("steady"); }
};

// One real window for the whole process, its host channel in memory and its network library the
// one above. Each input starts from the same board: the owner "1001" joined on a bounded board,
// and the peers' history of seedHistory() delivered through the port.
class BoardRig {
public:
    static BoardRig& instance() {
        // Never destroyed: it lives to the end of the process.
        static BoardRig* rig = new BoardRig;
        return *rig;
    }

    [[nodiscard]] FWhiteBoardStatusState& state() const { return window_->state(); }
    [[nodiscard]] InMemoryHostChannel& channel() const { return *channel_; }

    void reset() {
        // What the board told its host last time is of no use and would pile up.
        channel_->sent.clear();
        channel_->lateReplies.clear();
        // Most inputs are refused whole and leave the board as the seed left it: joining the seed
        // again would then change nothing but cost most of the input's time. Any difference in what
        // the join sets (pages, backgrounds, graphics, histories, the session) joins it again, so
        // every input starts from the same board and a crash replays alone.
        const bool unchanged = !seedPrint_.is_null() && lastPrint_ == seedPrint_ && isJoinedAsItself();
        lastPrint_ = nullptr;
        if (unchanged) return;
        if (!isJoinedAsItself()) join();
        postHistory(seed_, 0);
        settle();
        if (seedPrint_.is_null()) seedPrint_ = boardPrint(false);
    }

    void postEvent(const char* kind, const std::string& text, bool flag) {
        (void)library::api()->post_event(library::port(), kind, text.c_str(), flag ? 1 : 0);
    }
    void postStatus(int64_t code) { (void)library::api()->post_status(library::port(), code); }
    void postLog(const std::string& line) {
        if (library::api()->log) library::api()->log(line.c_str());
    }
    // One history record over these texts (status first, then the envelopes); an empty text
    // stands for a null pointer.
    void postHistory(const std::vector<std::string>& texts, int64_t fetchType) {
        std::vector<const char*> sync;
        for (std::size_t i = 1; i < texts.size(); ++i)
            sync.push_back(texts[i].empty() ? nullptr : texts[i].c_str());
        const char* status = texts.empty() || texts[0].empty() ? nullptr : texts[0].c_str();
        const MessageContentPair record{sync.empty() ? nullptr : sync.data(),
                                        static_cast<int64_t>(sync.size()), status, fetchType};
        uint8_t bytes[sizeof record];
        std::memcpy(bytes, &record, sizeof record);
        (void)library::api()->post_bytes(library::port(), bytes, sizeof bytes);
    }

    // Runs what the input set going until nothing is left: the port's turns, the drawer messages
    // and every repaint, frame by frame as the frame timer would but without its 16 ms pause, and
    // a history join to its end (its slices run on a timer, and host commands wait for it).
    void settle() {
        auto& s = state();
        QElapsedTimer clock;
        clock.start();
        for (int round = 0; round < 1000 || s.holdsHostCommands() || s.snapshotsBeingWritten() > 0; ++round) {
            if (s.holdsHostCommands() && clock.elapsed() > kJoinLimitMs) fail("a history join never ended");
            const bool dispatched = processEvents();
            FWhiteBoardPainter* painter = s.whiteboardPainter;
            if (painter && painter->messageQueue) painter->messageQueue->drain();
            if (s.redrawTasks.framePending() || s.redrawTasks.size() > 0) {
                if (!s.redrawTasks.framePending()) (void)s.redrawTasks.takeNext(s.currentPage);
                if (s.redrawTasks.framePending()) paintFrame();
                continue;
            }
            const auto queue = PortRegistry::instance().find(library::port());
            const bool portIdle = !queue || queue->pending() == 0;
            const bool drawerIdle =
                !painter || !painter->messageQueue || painter->messageQueue->queue.empty();
            if (s.holdsHostCommands()) {
                // The join's next slice is due on its timer: wait only when nothing else is ready.
                if (!dispatched) QThread::usleep(50);
                continue;
            }
            if (s.snapshotsBeingWritten() > 0) {
                // A snapshot's file is written beside the GUI thread, and answered on it.
                if (clock.elapsed() > kJoinLimitMs) fail("a snapshot's write never ended");
                if (!dispatched) QThread::usleep(50);
                continue;
            }
            if (portIdle && drawerIdle) return;
        }
    }

    // After an input: what every page holds is measured and written again, as a snapshot of the
    // pages and the next status would, and with `draw` the graphics of the pages not on screen are
    // painted (the page on screen has been painted by the frames). What was written is kept for
    // the next reset.
    void finish(bool draw) { lastPrint_ = boardPrint(draw); }

private:
    // Runs what is ready; true when something was.
    static bool processEvents() {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        return dispatcher ? dispatcher->processEvents(QEventLoop::AllEvents) : false;
    }

    // Everything the seed's join decides: the session, the pages in order with their backgrounds
    // and the page shown, each page's graphics in drawing order with their records and whether they
    // show, each page's undo and redo lists, and nothing left to run. With `draw`, the graphics of
    // the pages not on screen are painted on the way.
    [[nodiscard]] ordered_json boardPrint(bool draw) const {
        const auto& s = state();
        const auto& gdm = GlobalDataManager::instance();
        const auto queue = PortRegistry::instance().find(library::port());
        const FWhiteBoardPainter* painter = s.whiteboardPainter;
        ordered_json print = ordered_json::array(
            {s.holdsHostCommands(), s.redrawTasks.framePending(), s.redrawTasks.size(),
             queue ? queue->pending() : 0,
             painter && painter->messageQueue ? painter->messageQueue->queue.size() : 0,
             s.canvasSize.width(), s.canvasSize.height(), gdm.drawerWidth, gdm.drawerHeight, gdm.boardWidth,
             gdm.boardHeight, s.currentPage ? s.currentPage->id.toStdString() : std::string("-")});
        if (!s.pageManager) return print;
        static FSimpleSaver4Remote saver;
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        for (const FPagePtr& page : s.pageManager->pages) {
            if (!page) continue;
            print.push_back(page->id.toStdString());
            for (const FGraphicPtr& graphic : page->graphicManager->drawingList) {
                (void)graphic->getBound();
                if (draw && page != s.currentPage) {
                    QPainter canvas(&image);
                    graphic->draw(canvas);
                }
                print.push_back(graphic->gid.toStdString());
                print.push_back(graphic->visible);
                if (const auto saverOf = saver.getGraphicSaver(graphic->getType())) {
                    if (auto record = saverOf->save4Remote(graphic)) print.push_back(std::move(*record));
                }
            }
            for (const auto& [author, actions] : page->actionManager->userQueues) {
                print.push_back(author.toStdString());
                for (const auto* list : {&actions->undoList, &actions->redoList}) {
                    ordered_json ids = ordered_json::array();
                    for (const auto& action : *list)
                        ids.push_back({action->id.toStdString(), action->state, action->getType()});
                    print.push_back(std::move(ids));
                }
            }
        }
        ordered_json status = saver.saveWBStatus4Remote(s.pageManager);
        // The time of writing, not of the board.
        if (status.is_object()) status.erase("ts");
        print.push_back(std::move(status));
        return print;
    }

    // Far longer than any input's join takes; a join that outlasts it holds the board for good.
    static constexpr qint64 kJoinLimitMs = 20000;

    BoardRig() : seed_(seedHistory()) {
        registerGestureSet();
        channel_ = std::make_shared<InMemoryHostChannel>();
        const auto factory = FWhiteBoardStatusState::hostChannelFactory;
        FWhiteBoardStatusState::hostChannelFactory = [channel = channel_] {
            return std::shared_ptr<HostChannel>(channel);
        };
        window_ = new FWhiteboardStatus(QStringList{});
        FWhiteBoardStatusState::hostChannelFactory = factory;
        auto& s = state();
        s.marsConnectionFactory = [] { return std::make_unique<MarsConnection>(&library::resolve); };
        s.networkMonitorFactory = [] {
            return std::make_unique<NetworkMonitor>(std::make_unique<SteadyNetwork>());
        };
        // Small: every pixel of every layer is cleared and painted again at each full redraw, and
        // what the inputs reach does not depend on the size.
        window_->resize(128, 80);
        window_->show();
        settle();
        // The canvas is painted by paintFrame, frame by frame, as the screen paints it; the window
        // painting it again on every update would double that cost.
        window_->setUpdatesEnabled(false);
    }

    // The canvas's paint, into an image of its size as the screen paints when it has no window.
    void paintFrame() {
        auto& s = state();
        const QSize size = s.canvasSize.toSize().expandedTo(QSize(1, 1));
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        s.paintCanvas(painter, QRegion(image.rect()));
    }

    [[nodiscard]] bool isJoinedAsItself() const {
        const auto& s = state();
        const auto& user = GlobalDataManager::instance().currentUserInfo;
        return library::api() && library::port() != 0 && s.receivePort == library::port() &&
               !s.isMarsSessionEnded && !GlobalDataManager::instance().isInfinity && user &&
               user->veskNumber == QLatin1String("1001") && user->roleType == FRoleType::owner;
    }

    void join() {
        (void)channel_->deliverCommand(
            QStringLiteral("JoinWhiteBoard"),
            QStringLiteral(
                R"({"number":"1001","role":0,"nickName":"Ann","sessionId":"fuzz","owerNumber":"1001",)"
                R"("isInfinity":0,"marsHost":"127.0.0.1:9"})"));
        if (!library::api() || library::port() == 0) fail("the board did not open its port on joining");
        // The owner's canvas size, as the library hands it back after the join.
        postEvent("updateCanvasSize", R"({"ws_w":1600,"ws_h":900,"type":1})", false);
        settle();
    }

    const std::vector<std::string> seed_;
    // boardPrint() of the board the seed's join makes, and of the board the last input left.
    ordered_json seedPrint_;
    ordered_json lastPrint_;
    std::shared_ptr<InMemoryHostChannel> channel_;
    FWhiteboardStatus* window_ = nullptr;
};

// Up to 64 messages from the library, NUL-separated. The first byte of each picks what it is (a
// native event of one of the kinds, a status code, a log line) and the event's flag; the rest is
// its text (a status code as a decimal number).
inline void portEvent(std::string_view input) {
    static const char* const kinds[] = {"syncActionData", "updateWbStatus", "updateCanvasSize",
                                        "changeScreenSource", "laserPen", "other"};
    constexpr std::size_t kForms = std::size(kinds) + 2;
    BoardRig& rig = BoardRig::instance();
    rig.reset();
    for (const std::string& part : splitAtNul(input, 64)) {
        if (part.empty()) continue;
        const auto head = static_cast<unsigned char>(part[0]);
        const std::size_t form = head % kForms;
        const std::string text = part.substr(1);
        if (form < std::size(kinds)) {
            rig.postEvent(kinds[form], text, (head / kForms) % 2 == 1);
        } else if (form == std::size(kinds)) {
            rig.postStatus(std::strtoll(text.c_str(), nullptr, 10));
        } else {
            rig.postLog(text);
        }
    }
    rig.settle();
    rig.finish(true);
}

// One history record, NUL-separated: the update (status) text, then up to 4096 sync texts, an
// empty one standing for a null text. Delivered as the full history, then again as an increment.
inline void portHistory(std::string_view input) {
    const std::vector<std::string> texts = splitAtNul(input, 4097);
    BoardRig& rig = BoardRig::instance();
    rig.reset();
    rig.postHistory(texts, 0);
    rig.postHistory(texts, 1);
    rig.settle();
    rig.finish(true);
}

// The host channel over its real local socket, with a small line cap so that inputs reach it; the
// commands end at the plugin's callback (carrying them out is the next target's).
class SocketRig {
public:
    static constexpr qsizetype kLineCap = 4096;

    static SocketRig& instance() {
        // Never destroyed: it lives to the end of the process.
        static SocketRig* rig = new SocketRig;
        return *rig;
    }

    // Writes the bytes as a host would, reads what the board answers and hangs up; every answer
    // must be a frame.
    void write(const QByteArray& bytes) {
        QLocalSocket host;
        host.connectToServer(name_);
        if (!host.waitForConnected(5000)) fail("cannot connect to the host channel");
        QByteArray answers;
        const auto spinUntil = [&](const auto& done) {
            QElapsedTimer clock;
            clock.start();
            while (!done()) {
                if (clock.elapsed() > 30000) fail("the host channel stopped reading");
                QCoreApplication::processEvents();
                (void)host.flush();
                answers += host.readAll();
            }
        };
        spinUntil([&] { return channel_->hasHost(); });
        host.write(bytes);
        spinUntil([&] { return host.bytesToWrite() == 0; });
        host.disconnectFromServer();
        spinUntil([&] { return !channel_->hasHost(); });
        for (const QByteArray& line : answers.split('\n')) {
            if (line.isEmpty()) continue;
            if (!HostFrameCodec::parse(line).frame) fail("the board wrote a line that is not a frame");
        }
    }

private:
    SocketRig() : name_(scratch() + QStringLiteral("/host-channel")) {
        channel_ = std::make_shared<LocalSocketHostChannel>(kLineCap);
        if (!channel_->listen(name_)) fail("the host channel does not listen");
        plugin_ = std::make_unique<PelmoraPlugin>(channel_);
        plugin_->callback = [this](const QString&, const QString&) { ++commands_; };
    }

    const QString name_;
    std::shared_ptr<LocalSocketHostChannel> channel_;
    std::unique_ptr<PelmoraPlugin> plugin_;
    long commands_ = 0;
};

inline void hostFrame(std::string_view input) {
    SocketRig::instance().write(QByteArray(input.data(), static_cast<qsizetype>(input.size())));
}

// Where a snapshot may be written: inside the scratch folder, which holds a folder, a FIFO, a
// regular file, a link to it and a link to nothing, as a host's target folder might.
inline QString snapshotRoot() {
    const QString root = scratch() + QStringLiteral("/snapshots");
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/dir"));
    const QByteArray base = QFile::encodeName(root);
    (void)::mkfifo((base + "/fifo").constData(), 0600);
    QFile file(root + QStringLiteral("/file.png"));
    if (file.open(QIODevice::WriteOnly)) file.write("not a picture");
    file.close();
    // A link that cannot be made leaves that kind of path out of the inputs' reach, nothing more.
    if (::symlink((base + "/file.png").constData(), (base + "/link.png").constData()) != 0) {}
    if (::symlink((base + "/missing.png").constData(), (base + "/dangling.png").constData()) != 0) {}
    return root;
}

// The host's path moved under `root`, a relative one too: "." and ".." parts dropped, NUL
// characters left for the board to refuse. An empty path stays empty (the board writes nothing).
inline QString pathUnder(const QString& root, const QString& given) {
    if (given.isEmpty()) return given;
    QStringList kept;
    for (const QString& part : given.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString bare = part;
        bare.remove(QChar(u'\0'));
        if (bare == QLatin1String(".") || bare == QLatin1String("..")) continue;
        kept << part;
    }
    return root + QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

// A snapshot command's message with its "filePath" moved under the snapshot root. A message the
// board itself would not read as an object goes unchanged: nothing is written for it.
inline QString snapshotMessage(const QString& message, const QString& root) {
    auto json = RecordText::parse(message.toStdString(), HostFrameCodec::frameLimits, nullptr);
    if (!json || !json->is_object()) return message;
    const auto path = json->find("filePath");
    if (path == json->end() || !path->is_string()) return message;
    *path = pathUnder(root, QString::fromStdString(path->get<std::string>())).toStdString();
    return QString::fromStdString(json->dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

// Up to 16 host commands, NUL-separated, each its type, a newline and its message, carried out
// on the real window through the plugin, from the same board and snapshot folder each time.
inline void hostCommand(std::string_view input) {
    BoardRig& rig = BoardRig::instance();
    rig.reset();
    // Made afresh once per input that writes snapshots; its commands then see what the ones
    // before them wrote, as a host's would.
    QString root;
    for (const std::string& part : splitAtNul(input, 16)) {
        const std::size_t newline = part.find('\n');
        const QString type = QString::fromUtf8(part.substr(0, newline));
        QString message =
            newline == std::string::npos ? QString() : QString::fromUtf8(part.substr(newline + 1));
        const bool snapshot = type == QLatin1String("SnapShot");
        if (snapshot) {
            if (root.isEmpty()) root = snapshotRoot();
            message = snapshotMessage(message, root);
        }
        (void)rig.channel().deliverCommand(type, message);
        // Queued drawer messages and repaints of the commands run too.
        rig.settle();
    }
    rig.finish(false);
}

}  // namespace fuzzentries
