/*
 * Keeps the places of members, not their names, in a power-of-two slot table, and compares names
 * through the object itself. A lookup past the direct-search size first indexes what was appended,
 * then probes slot by slot.
 */
#include "platform/json_member_index.h"

#include <QByteArrayView>
#include <QHashFunctions>

namespace {
constexpr std::size_t kEmpty = JsonMemberIndex::npos;

std::size_t hashOf(std::string_view name) {
    return qHash(QByteArrayView(name.data(), qsizetype(name.size())), QHashSeed::globalSeed());
}
}  // namespace

std::size_t JsonMemberIndex::find(const ordered_json::object_t& members, std::string_view name) {
    if (members.size() <= kDirectSearch) {
        for (std::size_t i = 0; i < members.size(); ++i)
            if (at(members, i).first == name) return i;
        return npos;
    }
    if (indexed_ < members.size() || slots_.empty()) catchUp(members);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hashOf(name) & mask;; i = (i + 1) & mask) {
        const std::size_t place = slots_[i];
        // An empty slot holds npos itself, so returning it says the name is absent.
        if (place == kEmpty || at(members, place).first == name) return place;
    }
}

void JsonMemberIndex::catchUp(const ordered_json::object_t& members) {
    // With 20 members, 42 exceeds 32 slots: the size doubles to 128, the first power of two not
    // below 84, and all members are filed again.
    if (2 * (members.size() + 1) > slots_.size()) {
        std::size_t size = 32;
        while (size < 4 * (members.size() + 1)) size *= 2;
        slots_.assign(size, kEmpty);
        indexed_ = 0;
    }
    const std::size_t mask = slots_.size() - 1;
    for (; indexed_ < members.size(); ++indexed_) {
        std::size_t i = hashOf(at(members, indexed_).first) & mask;
        while (slots_[i] != kEmpty) i = (i + 1) & mask;
        slots_[i] = indexed_;
    }
}
