#pragma once

#include <QObject>
#include <functional>

// SIGTERM, SIGINT and SIGHUP end the board as closing its window does. The handler only writes
// the signal's number into a pipe; the event loop reads it and runs `onSignal` on the GUI thread,
// where ending the session and closing the socket are safe.
class EndingSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; `onSignal` gets the signal's number. False when no pipe could be made
    // (the signals then keep their default action).
    static bool install(std::function<void(int signal)> onSignal, QObject* parent);

private:
    explicit EndingSignals(int readEnd, std::function<void(int)> onSignal, QObject* parent);
    void readSignals();

    int readEnd_;
    std::function<void(int)> onSignal_;
};
