#pragma once

#include <QString>
#include <cstddef>
#include <vector>

#include "graphic/f_graphic.h"

// The graphics filed on a page, found by id: an open-addressed table of the graphics themselves, the
// id read from each graphic, so a page of many graphics pays about 20 bytes per graphic instead of a
// copy of the id, a hash node and the pointer.
class GraphicIdSet {
public:
    [[nodiscard]] bool contains(const QString& id) const { return find(id) != nullptr; }
    // The filed graphic whose id is `id` now, or none.
    [[nodiscard]] const FGraphicPtr* find(const QString& id) const;
    // Files `graphic` under its id (the caller refuses ids already taken).
    void insert(const FGraphicPtr& graphic);
    // Unfiles `graphic`, found by pointer (also when its id changed while it was filed).
    void remove(const FGraphic* graphic);
    void clear();
    [[nodiscard]] std::size_t size() const { return count; }

private:
    void grow();

    std::vector<FGraphicPtr> table;  // empty: no graphic; removed: the tombstone
    std::size_t count = 0;           // graphics filed
    std::size_t used = 0;            // table not empty (graphics and tombstones)
};
