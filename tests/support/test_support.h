#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <cstddef>
#include <ostream>
#include <string>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace testsupport {

// Opaque colours the painting tests draw with and look for.
inline constexpr QRgb kRed = 0xFFFF0000;
inline constexpr QRgb kGreen = 0xFF00FF00;
inline constexpr QRgb kBlue = 0xFF0000FF;
inline constexpr QRgb kMarker = 0xFFFF00FF;

// Runs the event loop until `condition` holds or `timeoutMs` pass; returns whether it held. The
// default is generous because CI runs the suites in parallel, under sanitizers, on a loaded machine.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// Bounding box of the pixels that were painted (alpha above a small threshold); empty when none.
QRect paintedBox(const QImage& img);

// Captures the board's log lines (qDebug and friends) while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const QStringList& lines() const;
    [[nodiscard]] bool contains(const QString& part) const;
    void clear();
};

// JSON texts of a chosen size, for the limits of the record reader: a list holding `values`
// values in all (itself included) as lists of at most `perList` zeros; a list of `entries` zeros;
// an object of `members` members named "0", "1", ...
std::string jsonOfValues(std::size_t values, std::size_t perList);
std::string jsonOfZeros(std::size_t entries);
std::string jsonOfMembers(std::size_t members);

}  // namespace testsupport
