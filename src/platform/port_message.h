#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/port_history_arena.h"
#include "platform/port_record.h"

// What the network library posted to a port, copied out of the library's memory at post time.

struct PortEvent {
    std::string kind;
    std::string json;
    bool flag = false;
    // Set when the port's reader read the text where it was copied (a big one).
    std::optional<PortRecord> read;
};

struct PortStatus {
    int64_t code = 0;
};

struct PortBytes {
    std::vector<uint8_t> data;
    // Set when data holds a history record: the copies of the texts it points to. The record is
    // rewritten to point there, so it stays readable after the library freed its own memory.
    std::unique_ptr<PortHistoryArena> arena;
};

using PortMessage = std::variant<PortEvent, PortStatus, PortBytes>;
