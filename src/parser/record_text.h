#pragma once

#include <optional>
#include <string_view>

#include "platform/json_qstring.h"

// JSON text from a peer or the host turned into a record, with limits checked while parsing:
// deep nesting overflows the stack of every recursive reader, huge lists take seconds to paint
// and huge texts defeat text measuring. A refused or malformed text gives none and a log line.
class RecordText {
public:
    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kMaxListLength = 100000;
    static constexpr std::size_t kMaxTextLength = 100000;

    [[nodiscard]] static std::optional<ordered_json> parse(std::string_view text);
};
