#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace testsupport {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

namespace {
QStringList* g_lines = nullptr;
QtMessageHandler g_previous = nullptr;

void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (g_lines) g_lines->append(message);
}
}  // namespace

LogCapture::LogCapture() {
    g_lines = new QStringList;
    g_previous = qInstallMessageHandler(handler);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(g_previous);
    delete g_lines;
    g_lines = nullptr;
}

const QStringList& LogCapture::lines() const { return *g_lines; }

bool LogCapture::contains(const QString& part) const {
    for (const QString& line : *g_lines)
        if (line.contains(part)) return true;
    return false;
}

void LogCapture::clear() { g_lines->clear(); }

}  // namespace testsupport
