#pragma once

#include <set>
#include <string>
#include <vector>

#include "mars/mars_connection.h"
#include "quor_api.h"

// A stand-in for the network library's C table: every function records its call and texts, so
// the board's side can be tested without loading a file.
namespace fakemars {

struct Call {
    std::string name;
    std::vector<std::string> args;
};

void reset();
[[nodiscard]] const std::vector<Call>& calls();
[[nodiscard]] std::vector<std::string> callNames();
// Symbols in the order the connection looked them up.
[[nodiscard]] const std::vector<std::string>& lookups();
// Resolves every symbol except those in `missing`.
[[nodiscard]] MarsConnection::Resolver resolver(std::set<std::string> missing = {});
// What the board handed over.
[[nodiscard]] const QuorApi* api();
[[nodiscard]] int32_t port();

}  // namespace fakemars
