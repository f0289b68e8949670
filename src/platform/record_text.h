#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json_qstring.h"

// JSON text from a peer or the host turned into a record, with limits checked while parsing:
// deep nesting overflows the stack of every recursive reader (copying, comparing, writing), huge
// lists take seconds to paint, huge texts defeat text measuring, and a text's size, its count of
// values and the members of one object bound the time and memory it takes to read it at all.
// Every text that comes from outside goes through here before anything else reads it.
class RecordText {
public:
    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kMaxListLength = 100000;
    static constexpr std::size_t kMaxTextLength = 100000;
    // An object keyed by graphic id (a modify's property maps) holds one member per graphic that
    // a list of ids may name; every other object of a record holds a few dozen at most.
    static constexpr std::size_t kMaxMembers = kMaxListLength;
    // All values at all depths: a stroke of kMaxListLength points of three numbers holds 400,001.
    // Each list, object and text read costs an allocation: twice this many would take 0.2 s.
    static constexpr std::size_t kMaxValues = 500000;
    // That stroke writes 3.6 to 5 MB, a text graphic of kMaxTextLength characters at most 1.2 MB.
    static constexpr std::size_t kMaxBytes = std::size_t(16) << 20;

    struct Limits {
        int maxDepth = kMaxDepth;
        std::size_t maxListLength = kMaxListLength;
        // In characters (UTF-16 units, as the board measures texts).
        std::size_t maxTextLength = kMaxTextLength;
        // Distinct names in one object.
        std::size_t maxMembers = kMaxMembers;
        std::size_t maxValues = kMaxValues;
        // Of the whole text.
        std::size_t maxBytes = kMaxBytes;
    };

    // A refused or malformed text gives none and a log line.
    [[nodiscard]] static std::optional<ordered_json> parse(std::string_view text);
    // Same, but why the text was refused goes to `why` (when given) for the caller to log in its
    // own words; nothing is logged here then. A refusal's reason starts with "refused: " and names
    // the limit.
    [[nodiscard]] static std::optional<ordered_json> parse(std::string_view text, const Limits& limits,
                                                           std::string* why = nullptr);

    // About the bytes a record takes in memory (its values, lists, members, texts and the heap's
    // own share of each block), for budgets that hold records rather than texts. A record read
    // within the limits takes at most some 20 times its text (a list of empty lists).
    [[nodiscard]] static std::size_t footprint(const ordered_json& record);
};
