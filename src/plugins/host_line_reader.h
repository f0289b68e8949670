#pragma once

#include <QByteArray>
#include <functional>

// Cuts a byte stream into '\n'-terminated lines. A line longer than the cap is dropped as a whole
// (reported once) and reading goes on after its end, so one oversized frame costs nothing else.
class HostLineReader {
public:
    using LineFn = std::function<void(const QByteArray& line)>;
    using OverflowFn = std::function<void()>;

    explicit HostLineReader(qsizetype maxLineBytes);

    // Hands every line completed by `bytes` to onLine (without the '\n'), in order.
    void feed(const QByteArray& bytes, const LineFn& onLine, const OverflowFn& onOverflow);
    // Bytes held for a line not yet complete.
    [[nodiscard]] qsizetype pendingBytes() const { return buffer_.size(); }

private:
    qsizetype maxLineBytes_;
    QByteArray buffer_;
    bool discarding_ = false;
};
