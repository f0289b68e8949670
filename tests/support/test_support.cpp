#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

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

QRect paintedBox(const QImage& img) {
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(img.pixel(x, y)) > 40) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
        }
    }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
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
