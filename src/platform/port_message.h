#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// What the network library posted to a port, copied out of the library's memory at post time.

struct PortEvent {
    std::string kind;
    std::string json;
    bool flag = false;
};

struct PortStatus {
    int64_t code = 0;
};

// Owns the copies of the texts a history record points to; the record inside PortBytes is
// rewritten to point here, so it stays readable after the library freed its own memory.
struct PortHistoryArena {
    std::vector<std::string> texts;
    std::vector<const char*> pointers;  // one per entry, nullptr where the library gave nullptr
    std::string update;
};

struct PortBytes {
    std::vector<uint8_t> data;
    std::unique_ptr<PortHistoryArena> arena;  // set when data holds a history record
};

using PortMessage = std::variant<PortEvent, PortStatus, PortBytes>;
