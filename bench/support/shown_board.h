#pragma once

// A shown board window in a session whose network library is a table of empty functions: the
// benchmarks post to the board's receive port themselves, from threads of their own, as the library
// posts. The application times every event the GUI thread handles while it is watching.
#include <QApplication>
#include <chrono>
#include <functional>

#include "ui/f_whiteboard_status.h"
#include "ui/f_whiteboard_status_state.h"

namespace bench {

class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool watching = false;
    // The longest single event, wall time and the GUI thread's CPU time (a loaded machine stretches
    // the wall time by the waits for a core, not the CPU time).
    double longestEventMs = 0;
    double longestEventCpuMs = 0;
    // What the longest event was: the receiver's class and the event's type.
    QString longestEventWhat;

    bool notify(QObject* receiver, QEvent* event) override;
    void resetWatch() {
        longestEventMs = 0;
        longestEventCpuMs = 0;
        longestEventWhat.clear();
    }
    [[nodiscard]] static TimedApplication* instance();
};

[[nodiscard]] double threadCpuMs();
[[nodiscard]] double processCpuMs();
[[nodiscard]] double msSince(std::chrono::steady_clock::time_point t);

// Runs the event loop as the application does, sleeping while there is nothing to do (a spinning
// loop would count as the board's CPU time), until `done` holds or the time is up.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs);

// The receive port the board registered with the empty library.
[[nodiscard]] int32_t libraryPort();

struct ShownBoard {
    FWhiteboardStatus window{QStringList{}};
    FWhiteBoardStatusState& s = window.state();

    ShownBoard();
    ~ShownBoard();
    ShownBoard(const ShownBoard&) = delete;
    ShownBoard& operator=(const ShownBoard&) = delete;

    // Graphics of the page on screen, name labels left out (hidden ones counted).
    [[nodiscard]] int strokes() const;
    // The port, the drawer queue and the redraw queue are empty and the last frame is painted.
    [[nodiscard]] bool idle() const;
};

}  // namespace bench
