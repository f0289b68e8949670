#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json_qstring.h"

// JSON text from a peer or the host turned into a record, with limits checked while parsing:
// deep nesting overflows the stack of every recursive reader (copying, comparing, writing), huge
// lists take seconds to paint and huge texts defeat text measuring. Every text that comes from
// outside goes through here before anything else reads it.
class RecordText {
public:
    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kMaxListLength = 100000;
    static constexpr std::size_t kMaxTextLength = 100000;

    struct Limits {
        int maxDepth = kMaxDepth;
        std::size_t maxListLength = kMaxListLength;
        // In characters (UTF-16 units, as the board measures texts).
        std::size_t maxTextLength = kMaxTextLength;
    };

    // A refused or malformed text gives none and a log line.
    [[nodiscard]] static std::optional<ordered_json> parse(std::string_view text);
    // Same, but why the text was refused goes to `why` (when given) for the caller to log in its
    // own words; nothing is logged here then.
    [[nodiscard]] static std::optional<ordered_json> parse(std::string_view text, const Limits& limits,
                                                           std::string* why = nullptr);
};
