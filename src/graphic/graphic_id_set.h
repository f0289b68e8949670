#pragma once

#include <QString>
#include <cstddef>

#include "graphic/f_graphic.h"
#include "platform/incremental_hash_table.h"

// The graphics filed on a page, found by id: an open-addressed table of the graphics themselves, the
// id read from each graphic, so a page of many graphics pays about 20 bytes per graphic instead of a
// copy of the id, a hash node and the pointer.
//
// It grows without holding the thread for a pass over every graphic: a part at every insert (see
// IncrementalHashTable).
class GraphicIdSet {
public:
    GraphicIdSet() = default;
    GraphicIdSet(const GraphicIdSet&) = delete;
    GraphicIdSet& operator=(const GraphicIdSet&) = delete;

    [[nodiscard]] bool contains(const QString& id) const { return find(id) != nullptr; }
    // The filed graphic whose id is `id` now, or none.
    [[nodiscard]] const FGraphicPtr* find(const QString& id) const;
    // Files `graphic` under its id (the caller refuses ids already taken).
    void insert(const FGraphicPtr& graphic);
    // Unfiles `graphic`, found by pointer (also when its id changed while it was filed).
    void remove(const FGraphic* graphic);
    void clear() { graphics.clear(); }
    // Room for `more` graphics beyond those filed; the table for them is made ready over the next
    // inserts, as a growth is.
    void reserve(std::size_t more) { graphics.reserve(more); }
    [[nodiscard]] std::size_t size() const { return graphics.size(); }

private:
    // A slot is the graphic pointer: null when empty, and a pointer that owns nothing and points at
    // no graphic for one that left.
    struct Traits {
        static std::size_t hash(const FGraphicPtr& graphic);
        static bool isEmpty(const FGraphicPtr& graphic) { return !graphic; }
        static bool isLeft(const FGraphicPtr& graphic);
        static void leave(FGraphicPtr& graphic);
    };
    IncrementalHashTable<FGraphicPtr, Traits> graphics;
};
