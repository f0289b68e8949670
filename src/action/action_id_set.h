#pragma once

#include <QString>
#include <cstddef>

#include "platform/incremental_hash_table.h"

// The ids of one author's actions on a page (the history's guard against filing an action twice).
// A history can hold a million of them, so the set never rehashes them all in one call: it grows a
// part at every insert (see IncrementalHashTable).
class ActionIdSet {
public:
    ActionIdSet() = default;
    ActionIdSet(const ActionIdSet&) = delete;
    ActionIdSet& operator=(const ActionIdSet&) = delete;

    [[nodiscard]] bool contains(const QString& id) const;
    void insert(const QString& id);
    void remove(const QString& id);
    void clear() { ids.clear(); }
    [[nodiscard]] std::size_t size() const { return ids.size(); }

private:
    // A slot is the id itself: a null string is an empty slot, and a string over one static
    // character marks an id that left, so a slot costs no more than the QString.
    struct Traits {
        static std::size_t hash(const QString& id);
        static bool isEmpty(const QString& id) { return id.isNull(); }
        static bool isLeft(const QString& id);
        static void leave(QString& id);
    };
    IncrementalHashTable<QString, Traits> ids;
};
