/*
 * Carries a signal from its handler to the event loop through a pipe, whose read end a notifier
 * watches for the object that makes the call.
 */
#include "app/ending_signals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {
int g_writeEnd = -1;

void onSignal(int signal) {
    // The write may change errno, which the interrupted code may be about to test.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    (void)!::write(g_writeEnd, &byte, 1);
    errno = saved;
}
}  // namespace
#endif

bool EndingSignals::install(std::function<void(int)> onSignal, QObject* parent) {
#ifndef Q_OS_UNIX
    // Windows ends a process without signals a program can catch this way.
    (void)onSignal;
    (void)parent;
    return false;
#else
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0) return false;
    for (int fd : ends) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        // A full pipe must never block the handler; the signals already in it end the board.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    // The write end and its reader must exist before the first sigaction, as a signal may arrive
    // right after it.
    g_writeEnd = ends[1];
    new EndingSignals(ends[0], std::move(onSignal), parent);
    struct sigaction action {};
    action.sa_handler = ::onSignal;
    sigemptyset(&action.sa_mask);
    // Lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
    return true;
#endif
}

EndingSignals::EndingSignals(int readEnd, std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), readEnd_(readEnd), onSignal_(std::move(onSignal)) {
    auto* notifier = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &EndingSignals::readSignals);
}

void EndingSignals::readSignals() {
#ifdef Q_OS_UNIX
    unsigned char bytes[16];
    const ssize_t n = ::read(readEnd_, bytes, sizeof bytes);
    // SIGTERM then SIGINT give the bytes 15 and 2, hence two calls in that order. A failed read
    // returns -1 and makes none.
    for (ssize_t i = 0; i < n; ++i) onSignal_(bytes[i]);
#endif
}
