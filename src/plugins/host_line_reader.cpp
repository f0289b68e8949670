/*
 * Each feed walks its chunk from newline to newline, and whatever follows the last one waits in
 * buffer_ for a later call.
 */
#include "plugins/host_line_reader.h"

HostLineReader::HostLineReader(qsizetype maxLineBytes) : maxLineBytes_(maxLineBytes) {}

void HostLineReader::feed(const QByteArray& bytes, const LineFn& onLine, const OverflowFn& onOverflow) {
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', from);
        const qsizetype end = newline < 0 ? bytes.size() : newline;
        if (discarding_) {
            // Skip the rest of the oversized line.
            if (newline >= 0) discarding_ = false;
        } else if (buffer_.size() + (end - from) > maxLineBytes_) {
            // With a cap of 10, 8 bytes held and 3 arriving make 11: the held part is freed, and
            // skipping goes on only if this line's newline is still to come.
            buffer_.clear();
            buffer_.squeeze();
            discarding_ = newline < 0;
            onOverflow();
        } else if (newline < 0) {
            buffer_.append(bytes.constData() + from, end - from);
        } else if (buffer_.isEmpty()) {
            onLine(bytes.mid(from, end - from));
        } else {
            buffer_.append(bytes.constData() + from, end - from);
            QByteArray line;
            // Swapped out first, so buffer_ is already empty while the callback runs.
            line.swap(buffer_);
            onLine(line);
        }
        if (newline < 0) break;
        from = newline + 1;
    }
}
