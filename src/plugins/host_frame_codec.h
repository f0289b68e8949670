#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/json_qstring.h"
#include "platform/record_text.h"

// One frame of the host channel: a newline-terminated compact JSON object.
//   call  {"t":"call","id":N,"method":M,"args":{...}}
//   reply {"t":"reply","id":N,"result":...}
//   error {"t":"error","id":N,"code":C,"message":T}
struct HostFrame {
    enum class Kind { call = 0, reply = 1, error = 2 };

    Kind kind = Kind::call;
    ordered_json id;  // an integer; null in an error frame that answers no call
    QString method;
    ordered_json args = ordered_json::object();
    ordered_json result;
    QString code;
    QString message;
};

// Reading and writing the frames of the host channel. Pure functions, shared by the board and
// the host tool.
class HostFrameCodec {
public:
    // Longest line either side accepts: a snapshot's background picture travels inside one, so a
    // picture of up to 12 MB. A line is held whole, read, and its texts copied a few times on the
    // way to its command: at 16 MiB that stays near 100 MB (four times that passed 400 MB).
    static constexpr qsizetype maxLineBytes = qsizetype(16) * 1024 * 1024;
    // Frames and the command messages inside them nest no deeper than peer records (the copy of
    // a call's args into the command is recursive); their texts may fill a whole line. A frame or
    // a command's message holds a dozen values, and no lists: a hundredfold of that is plenty, and
    // still reads in a few milliseconds however it is filled.
    static constexpr std::size_t maxFrameEntries = 1000;
    static constexpr std::size_t maxFrameValues = 10000;
    static constexpr RecordText::Limits frameLimits{.maxDepth = RecordText::kMaxDepth,
                                                    .maxListLength = maxFrameEntries,
                                                    .maxTextLength = std::size_t(maxLineBytes),
                                                    .maxMembers = maxFrameEntries,
                                                    .maxValues = maxFrameValues,
                                                    .maxBytes = std::size_t(maxLineBytes)};

    struct ParseResult {
        std::optional<HostFrame> frame;
        // Why the line is not a frame (empty when it is one).
        QString error;
        // The line's "id" when it had an integer one, so an error frame can answer it; else null.
        ordered_json id;
    };

    // One line without its '\n' (a trailing '\r' is ignored). Never throws.
    [[nodiscard]] static ParseResult parse(const QByteArray& line);

    // Compact JSON and a '\n'.
    [[nodiscard]] static QByteArray encode(const HostFrame& frame);
    [[nodiscard]] static QByteArray call(qint64 id, const QString& method, const ordered_json& args);
    [[nodiscard]] static QByteArray reply(const ordered_json& id, const ordered_json& result);
    [[nodiscard]] static QByteArray error(const ordered_json& id, const QString& code,
                                          const QString& message);
};
