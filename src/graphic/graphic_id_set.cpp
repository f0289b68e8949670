#include "graphic/graphic_id_set.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <utility>

namespace {

// Marks an entry whose graphic left, so that probes for graphics filed after it go on past it: a
// pointer that owns nothing and points at no graphic.
const FGraphicPtr& tombstone() {
    static const FGraphicPtr mark(std::shared_ptr<void>(),
                                  reinterpret_cast<FGraphic*>(alignof(std::max_align_t)));
    return mark;
}

bool isTombstone(const FGraphicPtr& entry) { return entry.get() == tombstone().get(); }
bool holds(const FGraphicPtr& entry) { return entry && !isTombstone(entry); }

// Entries for `graphics` at between two and four in five in use, at least 16.
std::size_t entriesFor(std::size_t graphics) {
    return std::max<std::size_t>(16, std::bit_ceil(graphics * 5 / 4 + 1));
}

// A table in use stays at most four entries in five full, so probes stay short; a growth begins at
// three in five, which leaves it a fifth of the table's inserts to finish in.
bool over(std::size_t used, std::size_t size, std::size_t fifths) { return used * 5 > size * fifths; }

}  // namespace

GraphicIdSet::Table::Table(std::size_t size_)
    : entries(std::allocator<FGraphicPtr>().allocate(size_)), size(size_) {}

GraphicIdSet::Table& GraphicIdSet::Table::operator=(Table&& other) noexcept {
    if (this != &other) {
        this->~Table();
        entries = std::exchange(other.entries, nullptr);
        size = std::exchange(other.size, 0);
        ready = std::exchange(other.ready, 0);
        used = std::exchange(other.used, 0);
    }
    return *this;
}

GraphicIdSet::Table::~Table() {
    if (!entries) return;
    std::destroy_n(entries, ready);
    std::allocator<FGraphicPtr>().deallocate(entries, size);
    entries = nullptr;
}

void GraphicIdSet::Table::makeReady(std::size_t many) {
    const std::size_t n = std::min(many, size - ready);
    std::uninitialized_value_construct_n(entries + ready, n);
    ready += n;
}

const FGraphicPtr* GraphicIdSet::Table::find(const QString& id) const {
    if (size == 0) return nullptr;
    const std::size_t mask = size - 1;
    for (std::size_t i = qHash(id) & mask;; i = (i + 1) & mask) {
        const FGraphicPtr& g = entries[i];
        if (!g) return nullptr;
        if (!isTombstone(g) && g->gid == id) return &g;
    }
}

void GraphicIdSet::Table::put(FGraphicPtr graphic) {
    const std::size_t mask = size - 1;
    std::size_t i = qHash(graphic->gid) & mask;
    while (holds(entries[i])) i = (i + 1) & mask;
    if (!entries[i]) ++used;
    entries[i] = std::move(graphic);
}

FGraphicPtr* GraphicIdSet::Table::entryOf(const FGraphic* graphic) {
    if (size == 0) return nullptr;
    const std::size_t mask = size - 1;
    for (std::size_t i = qHash(graphic->gid) & mask, n = 0; n < size && entries[i]; i = (i + 1) & mask, ++n) {
        if (entries[i].get() == graphic) return &entries[i];
    }
    return nullptr;
}

FGraphicPtr* GraphicIdSet::Table::scanFor(const FGraphic* graphic) {
    for (std::size_t i = 0; i < size; ++i) {
        if (entries[i].get() == graphic) return &entries[i];
    }
    return nullptr;
}

const FGraphicPtr* GraphicIdSet::find(const QString& id) const {
    if (const FGraphicPtr* g = table.find(id)) return g;
    return old.size == 0 ? nullptr : old.find(id);
}

void GraphicIdSet::insert(const FGraphicPtr& graphic) {
    if (!graphic) return;
    if (table.size == 0) growNow(entriesFor(1));
    advance(kReadiedPerInsert, kMovesPerInsert);
    if (next.size == 0 && old.size == 0 && over(table.used + 1, table.size, 3)) {
        next = Table(std::max(entriesFor(count + 1), table.size * 2));
        advance(kReadiedPerInsert, 0);
    }
    if (over(table.used + 1, table.size, 4)) {
        moveAll();
        if (next.size != 0 && next.size - next.ready > 4 * table.size) {
            // A large table reserved and still being made ready: a small one in between, at once.
            growNow(entriesFor(count + 1) * 2);
        } else {
            // The growth has not kept up (many removals between the inserts): it ends now.
            if (next.size == 0) next = Table(entriesFor(count + 1));
            advance(next.size, 0);
            moveAll();
        }
    }
    table.put(graphic);
    ++count;
}

void GraphicIdSet::advance(std::size_t readied, std::size_t moves) {
    if (next.size != 0 && old.size == 0) {
        next.makeReady(readied);
        if (next.isReady()) {
            old = std::exchange(table, std::move(next));
            oldNext = 0;
        }
    }
    if (old.size == 0) return;
    const std::size_t end = std::min(old.size, oldNext + moves);
    for (; oldNext < end; ++oldNext) {
        FGraphicPtr& g = old.entries[oldNext];
        if (!holds(g)) continue;
        table.put(std::move(g));
        // Moved entries become tombstones: the probes of the graphics still there go on past them.
        g = tombstone();
    }
    if (oldNext == old.size) {
        old = Table();
        oldNext = 0;
    }
}

void GraphicIdSet::growNow(std::size_t size) {
    Table bigger(size);
    bigger.makeReady(size);
    old = std::exchange(table, std::move(bigger));
    oldNext = 0;
    moveAll();
}

void GraphicIdSet::moveAll() {
    if (old.size != 0) advance(0, old.size);
}

void GraphicIdSet::remove(const FGraphic* graphic) {
    if (graphic == nullptr || count == 0) return;
    FGraphicPtr* entry = table.entryOf(graphic);
    if (!entry) entry = old.entryOf(graphic);
    // Its id changed while it was filed: it lies elsewhere.
    if (!entry) entry = table.scanFor(graphic);
    if (!entry && old.size != 0) entry = old.scanFor(graphic);
    if (!entry) return;
    *entry = tombstone();
    --count;
}

void GraphicIdSet::clear() {
    table = Table();
    next = Table();
    old = Table();
    oldNext = 0;
    count = 0;
}

void GraphicIdSet::reserve(std::size_t more) {
    const std::size_t size = entriesFor(count + more);
    if (size <= std::max(table.size, next.size)) return;
    // A growth under way to a smaller table finishes first.
    moveAll();
    if (next.size != 0) {
        advance(next.size, 0);
        moveAll();
    }
    next = Table(size);
}
