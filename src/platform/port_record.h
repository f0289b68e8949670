#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json_qstring.h"

// A record's text read on the thread that copied it out of the network library, with the record
// limits, so the board's own thread only takes the result: a text at the limits takes a hundred
// milliseconds and more to read, which the library's thread can spare and the board's cannot.
struct PortRecord {
    // What RecordText::parse made of the text: the record, or none and why.
    std::optional<ordered_json> record;
    std::string why;
    // About what the record takes in memory.
    std::size_t bytes = 0;

    [[nodiscard]] static PortRecord read(std::string_view text);

    // Texts from this size up are read where they are copied. Below it reading costs at most a few
    // milliseconds (some 1,400 members or 8,000 values), and small records take the usual way.
    static constexpr std::size_t kReadWhereCopiedBytes = std::size_t(16) << 10;
};
