#pragma once

#include <QString>
#include <cstddef>
#include <memory>

#include "graphic/f_graphic.h"

// The graphics filed on a page, found by id: an open-addressed table of the graphics themselves, the
// id read from each graphic, so a page of many graphics pays about 20 bytes per graphic instead of a
// copy of the id, a hash node and the pointer.
//
// It grows without holding the thread for a pass over every graphic: the next table is made ready
// a part at every insert while the current one still has room, then the graphics move to it a few at
// every insert, and until the last has moved lookups see both.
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
    void clear();
    // Room for `more` graphics beyond those filed; the table for them is made ready over the next
    // inserts, as a growth is.
    void reserve(std::size_t more);
    [[nodiscard]] std::size_t size() const { return count; }

private:
    // Per insert: entries of the next table made ready, and entries of the old one moved. Both
    // finish long before the table in use fills.
    static constexpr std::size_t kReadiedPerInsert = 32768;
    static constexpr std::size_t kMovesPerInsert = 8;

    struct Table {
        Table() = default;
        explicit Table(std::size_t size);
        Table(Table&& other) noexcept { *this = std::move(other); }
        Table& operator=(Table&& other) noexcept;
        ~Table();

        // Entries: empty (no graphic), a graphic, or the tombstone of one that left.
        FGraphicPtr* entries = nullptr;
        std::size_t size = 0;
        std::size_t ready = 0;  // entries made so far (all of them before the table is used)
        std::size_t used = 0;   // entries not empty (graphics and tombstones)

        [[nodiscard]] bool isReady() const { return ready == size; }
        void makeReady(std::size_t many);
        [[nodiscard]] const FGraphicPtr* find(const QString& id) const;
        // Into a table with room.
        void put(FGraphicPtr graphic);
        // The entry holding the graphic, found along its id's probe, or by a pass over all.
        [[nodiscard]] FGraphicPtr* entryOf(const FGraphic* graphic);
        [[nodiscard]] FGraphicPtr* scanFor(const FGraphic* graphic);
    };
    // One step of a growth under way: readies part of the next table, takes it into use once ready,
    // moves part of the old one.
    void advance(std::size_t readied, std::size_t moves);
    void moveAll();
    // A table of `size` entries made and filled now: for small tables only.
    void growNow(std::size_t size);

    Table table;
    Table next;                // being made ready; no entries when no growth is under way
    Table old;                 // being emptied into `table`
    std::size_t oldNext = 0;   // the old table's entries below this have moved
    std::size_t count = 0;     // graphics filed, in both tables
};
