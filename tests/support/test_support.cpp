/*
 * Helpers shared by the tests: waiting on the event loop, measuring painted pixels, capturing Qt's
 * log output and generating JSON texts of an exact size. Log capture works through globals, as
 * Qt's message handler is a plain function, so only one LogCapture may be alive at a time.
 */
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace testsupport {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // running any events.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

QRect paintedBox(const QImage& img) {
    // Starting values lie outside the image, so the first painted pixel sets all four; `r` still
    // at -1 means none was found. Both corners are inclusive: a single pixel gives a 1 x 1 box.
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
    // The handler goes before the list, so no message is appended to freed memory.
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

std::string jsonOfValues(std::size_t values, std::size_t perList) {
    // The outer list counts as one value, so `values` must be at least 1. For 10 values and 3 per
    // list: 9 remain, (9 + 3) / 4 = 3 lists, leaving 6 zeros, written as [0,0,0], [0,0,0] and [].
    std::size_t zeros = values - 1;
    const std::size_t lists = (zeros + perList) / (perList + 1);
    zeros -= lists;
    std::string text = "[";
    for (std::size_t l = 0; l < lists; ++l) {
        const std::size_t here = std::min(perList, zeros);
        zeros -= here;
        text += (l ? "," : "") + jsonOfZeros(here);
    }
    return text + "]";
}

std::string jsonOfZeros(std::size_t entries) {
    std::string text = "[";
    text.reserve(2 * entries + 2);
    for (std::size_t i = 0; i < entries; ++i) text += i ? ",0" : "0";
    return text + "]";
}

std::string jsonOfMembers(std::size_t members) {
    std::string text = "{";
    for (std::size_t i = 0; i < members; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
    return text + "}";
}

}  // namespace testsupport
