#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json_qstring.h"
#include "platform/port_message.h"
#include "quor_api.h"

// A native event with its JSON text decoded (an empty object when the text is empty or not an
// object).
struct MarsNativeEvent {
    std::string kind;
    std::string text;
    bool flag = false;
    ordered_json object = ordered_json::object();
    // The text was refused for its length before it was read (logged); nothing is to be applied.
    bool refused = false;
};

// A history delivery: the status record (empty object for none) and the action envelopes that
// decoded, in their order.
struct MarsHistory {
    int64_t fetchType = 0;
    ordered_json status = ordered_json::object();
    std::vector<ordered_json> envelopes;
};

// Turns what the library posted into checked values, logging what it drops. Nothing here trusts
// the library: short records, missing arrays, absurd counts and bad texts are refused or skipped.
class MarsPortReader {
public:
    // "event", "status" or "bytes", for the raw message line.
    [[nodiscard]] static const char* typeName(const PortMessage& message);

    // Takes the record when the port read the text already (readWhereCopied).
    [[nodiscard]] static MarsNativeEvent readEvent(PortEvent event);
    // The port's reader, on the posting thread: reads a big event's text, or the big texts of a
    // history, as readEvent and readEnvelope would (with the same limits; what they log is logged
    // when the board's thread takes them, in order). Returns the bytes the records take.
    static std::size_t readWhereCopied(PortMessage& message);

    // None when the record is refused. Every envelope is parsed here: for short histories and
    // tools; the board reads long ones through MarsHistoryFeed. `copies` (the port's, when it made
    // them) tells which texts it refused for their length.
    [[nodiscard]] static std::optional<MarsHistory> readHistory(const std::vector<uint8_t>& bytes,
                                                                PortHistoryArena* copies = nullptr);
    // A history's status (its update text, not empty) as parseObject reads it; taken from `copies`
    // when the port read it there.
    [[nodiscard]] static ordered_json historyStatus(PortHistoryArena* copies, const std::string& text);
    // The checked 32-byte record at the front of a history delivery, or none (logged).
    [[nodiscard]] static std::optional<MessageContentPair> readRecord(const std::vector<uint8_t>& bytes);
    // One envelope text as a JSON object, or none with "Error parsing sync content ..." logged.
    [[nodiscard]] static std::optional<ordered_json> parseEnvelope(const char* text);
    // Entry `index` of a history (its text, not null) as parseEnvelope reads it; taken from
    // `copies` when the port read it there.
    [[nodiscard]] static std::optional<ordered_json> readEnvelope(PortHistoryArena* copies, std::size_t index,
                                                                  const char* text);

    // A JSON object, or an empty object with "Error parsing update content: ..." logged.
    [[nodiscard]] static ordered_json parseObject(const std::string& text);
    // A peer's status ("updateWbStatus") as parseObject reads it, or none when it is longer than
    // kMaxStatusBytes (logged, not read). A history's status is read up to the record limits: a
    // board joining has no other, and the loader leaves out its pages past the hundredth.
    [[nodiscard]] static std::optional<ordered_json> parseStatus(const std::string& text);
    // A status lists at most 100 pages, each an id and a background (a picture's address with
    // it): well under this even with addresses of several kilobytes. A peer's status of 100,000
    // pages is 3.8 MB, and reading it alone held the board over 100 ms.
    static constexpr std::size_t kMaxStatusBytes = std::size_t(1) << 20;

    // A record's text as a log line quotes it: whole up to a few kilobytes, else its start (cut
    // between characters) and its length.
    [[nodiscard]] static std::string quotedForLog(const std::string& text);

    // The log line for a history entry without a text: refused by the port for its length, or
    // null from the library.
    static void logMissingEnvelope(const PortHistoryArena* copies, std::size_t index);
    // The log line for a status the port refused for its length.
    static void logRefusedUpdate(const PortHistoryArena& copies);
};
