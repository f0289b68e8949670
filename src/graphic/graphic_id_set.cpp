#include "graphic/graphic_id_set.h"

#include <QHash>
#include <algorithm>
#include <bit>

namespace {

// Marks a slot whose graphic left, so that probes for graphics filed after it go on past it: a
// pointer that owns nothing and points at no graphic.
const FGraphicPtr& tombstone() {
    static const FGraphicPtr mark(std::shared_ptr<void>(),
                                  reinterpret_cast<FGraphic*>(alignof(std::max_align_t)));
    return mark;
}

bool isTombstone(const FGraphicPtr& slot) { return slot.get() == tombstone().get(); }
bool holds(const FGraphicPtr& slot) { return slot && !isTombstone(slot); }

}  // namespace

const FGraphicPtr* GraphicIdSet::find(const QString& id) const {
    if (table.empty()) return nullptr;
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = qHash(id) & mask;; i = (i + 1) & mask) {
        const FGraphicPtr& g = table[i];
        if (!g) return nullptr;
        if (!isTombstone(g) && g->gid == id) return &g;
    }
}

void GraphicIdSet::insert(const FGraphicPtr& graphic) {
    if (!graphic) return;
    // At most four table in five in use keeps the probes short.
    if ((used + 1) * 5 > table.size() * 4) grow();
    const std::size_t mask = table.size() - 1;
    std::size_t i = qHash(graphic->gid) & mask;
    while (holds(table[i])) i = (i + 1) & mask;
    if (!table[i]) ++used;
    table[i] = graphic;
    ++count;
}

void GraphicIdSet::remove(const FGraphic* graphic) {
    if (table.empty() || graphic == nullptr) return;
    const std::size_t mask = table.size() - 1;
    std::size_t found = table.size();
    for (std::size_t i = qHash(graphic->gid) & mask, n = 0; n < table.size() && table[i];
         i = (i + 1) & mask, ++n) {
        if (table[i].get() == graphic) {
            found = i;
            break;
        }
    }
    // Its id changed while it was filed: it lies elsewhere.
    if (found == table.size()) {
        const auto it = std::find_if(table.begin(), table.end(),
                                     [&](const FGraphicPtr& s) { return s.get() == graphic; });
        if (it == table.end()) return;
        found = static_cast<std::size_t>(it - table.begin());
    }
    table[found] = tombstone();
    --count;
}

void GraphicIdSet::clear() {
    std::vector<FGraphicPtr>().swap(table);
    count = used = 0;
}

void GraphicIdSet::grow() {
    // Room for a quarter more than the graphics filed, at least 16 table: between two and four table
    // in five in use; tombstones are dropped on the way.
    const std::size_t size = std::max<std::size_t>(16, std::bit_ceil((count + 1) * 5 / 4 + 1));
    std::vector<FGraphicPtr> old(size);
    old.swap(table);
    count = used = 0;
    for (FGraphicPtr& g : old) {
        if (holds(g)) insert(g);
    }
}
