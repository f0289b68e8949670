/*
 * Shows a real board window, connects it to the do-nothing functions in nolib and measures what
 * its event handling costs. The ShownBoard constructor waits for the window's first frame and only
 * then starts the session; the port registered on the way is kept for libraryPort(), where
 * benchmark threads find the place to post to. pumpUntil() with idle() as its condition then runs
 * the board until the posted work is done. TimedApplication sees each event delivered meanwhile,
 * but measures only while `watching` is set.
 */
#include "shown_board.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "graphic/f_graphic_manager.h"
#include "mars/mars_connection.h"
#include "message/queue/f_simple_message_queue.h"
#include "page/f_page.h"
#include "platform/port_registry.h"
#include "ui/f_whiteboard_painter.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double cpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The network library's table, doing nothing but remembering the port.
namespace nolib {
// One value for the whole process: 0 until a board registers, then the latest registration.
int32_t port = 0;
void setInfoModel(const char*, const char*, int32_t, const char*, const char*, const char*) {}
void setMoreInfo(int32_t, int32_t) {}
int32_t start() { return 0; }
void none() {}
void observer(void (*)(const char*, const char*)) {}
void registerPort(int32_t p) { port = p; }
void initApi(void*) {}
void foreground(int8_t) {}
void send(const char*) {}

// The void* drops the signatures, so each function here must have the type that the caller casts
// its symbol back to. An unknown name gives null; `symbol` itself must not be null, as it is
// turned into a std::string.
void* resolve(const char* symbol) {
    static const std::map<std::string, void*> table{
        {"setInfoModel", reinterpret_cast<void*>(&setInfoModel)},
        {"setMoreInfo", reinterpret_cast<void*>(&setMoreInfo)},
        {"startMarsConnection", reinterpret_cast<void*>(&start)},
        {"changeScreenSource", reinterpret_cast<void*>(&none)},
        {"leaveWhiteboard", reinterpret_cast<void*>(&none)},
        {"closeWhiteboard", reinterpret_cast<void*>(&none)},
        {"endMarsConnection", reinterpret_cast<void*>(&none)},
        {"setActionContentObserver", reinterpret_cast<void*>(&observer)},
        {"register_quor_port", reinterpret_cast<void*>(&registerPort)},
        {"initialize_quor_api", reinterpret_cast<void*>(&initApi)},
        {"onForeground", reinterpret_cast<void*>(&foreground)},
        {"onNetworkChange", reinterpret_cast<void*>(&none)},
        {"makesureLonglinkConnected", reinterpret_cast<void*>(&none)},
        {"sendAction4RemoteAsync", reinterpret_cast<void*>(&send)},
        {"sendWBStatus4RemoteAsync", reinterpret_cast<void*>(&send)},
        {"sendWBCanvasSizeAsync", reinterpret_cast<void*>(&send)},
        {"sendLaserPenAsync", reinterpret_cast<void*>(&send)},
    };
    const auto it = table.find(symbol);
    return it == table.end() ? nullptr : it->second;
}
}  // namespace nolib

}  // namespace

bool TimedApplication::notify(QObject* receiver, QEvent* event) {
    if (!watching) return QApplication::notify(receiver, event);
    const auto start = Clock::now();
    const double cpuStart = threadCpuMs();
    // Type and class name are read before delivery, because handling the event may delete the
    // receiver.
    const int type = event->type();
    const char* name = receiver ? receiver->metaObject()->className() : "";
    const bool handled = QApplication::notify(receiver, event);
    const double ms = msSince(start);
    // This comparison must precede the update of longestEventMs, or it could never be true. The
    // CPU maximum is kept separately and may belong to another event: after 12 ms wall with 3 ms
    // CPU, then 8 ms with 7 ms, the results are 12, 7 and the first event's name.
    if (ms > longestEventMs)
        longestEventWhat = QStringLiteral("%1 event %2").arg(QLatin1String(name)).arg(type);
    longestEventMs = std::max(longestEventMs, ms);
    longestEventCpuMs = std::max(longestEventCpuMs, threadCpuMs() - cpuStart);
    return handled;
}

// The cast is unchecked: the process must have created its application object as a
// TimedApplication.
TimedApplication* TimedApplication::instance() {
    return static_cast<TimedApplication*>(QCoreApplication::instance());
}

double threadCpuMs() { return cpuMs(CLOCK_THREAD_CPUTIME_ID); }
double processCpuMs() { return cpuMs(CLOCK_PROCESS_CPUTIME_ID); }
double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    // WaitForMoreEvents sleeps until something arrives. The 10 ms timer guarantees a wake-up, so a
    // condition that changes without an event, or the timeout, is still noticed.
    wake.start(10);
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

int32_t libraryPort() { return nolib::port; }

ShownBoard::ShownBoard() {
    window.resize(1280, 720);
    window.show();
    pumpUntil([&] { return s.isWhiteboardReady() && s.framesPainted > 0 && !s.redrawTasks.framePending(); },
              10000);
    // The factory has to be set before initMarsConnect(), so that the connection looks up its
    // symbols in nolib.
    s.marsConnectionFactory = [] { return std::make_unique<MarsConnection>(&nolib::resolve); };
    s.initMarsConnect();
}

// Runs while `window` still exists; `s` is only a reference into it.
ShownBoard::~ShownBoard() { s.endMarsConnect(); }

int ShownBoard::strokes() const {
    int n = 0;
    for (const auto& g : s.currentPage->graphicManager->drawingList)
        if (g && g->kind != FGraphic::kindNameLabel) ++n;
    return n;
}

// A port that is not registered counts as not idle. The redraw queue's size is not enough, since a
// task already taken from it may still have its frame to paint. Other threads can post right after
// this returns true, so it proves the end of the work only once they have stopped.
bool ShownBoard::idle() const {
    const auto queue = PortRegistry::instance().find(s.receivePort);
    return queue && queue->pending() == 0 && s.whiteboardPainter->messageQueue->queue.empty() &&
           s.redrawTasks.size() == 0 && !s.redrawTasks.framePending();
}

}  // namespace bench
