#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/json_qstring.h"

// Finds the members of one JSON object by name at the same cost however many it holds: the
// object's own search reads every member before the one it finds, so reading or looking up a
// member per entry of an object of 100,000 took half a minute. Objects of a few members (nearly
// all) are searched directly. The hash is the toolkit's, seeded per process, so a peer cannot
// choose names that all land in one slot.
class JsonMemberIndex {
public:
    static constexpr std::size_t npos = ~std::size_t(0);

    // Where the member so named stands in `members`, or npos. An index serves one object: members
    // appended to it since the last call are indexed now, and those before must be as they were.
    [[nodiscard]] std::size_t find(const ordered_json::object_t& members, std::string_view name);

    // The member at a place find() gave (the object's own [] takes names).
    template <class Members>
    [[nodiscard]] static auto& at(Members& members, std::size_t place) {
        return *(members.begin() + std::ptrdiff_t(place));
    }

private:
    static constexpr std::size_t kDirectSearch = 8;

    // At most half the slots taken, with room for one member more.
    void catchUp(const ordered_json::object_t& members);

    std::vector<std::size_t> slots_;
    std::size_t indexed_ = 0;
};
