#include "action/action_id_set.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <utility>

namespace {

// Slots for `ids` at between two and four in five in use, at least 16.
std::size_t slotsFor(std::size_t ids) { return std::max<std::size_t>(16, std::bit_ceil(ids * 5 / 4 + 1)); }

// In use a table stays at most four slots in five full; a growth begins at three in five.
bool over(std::size_t used, std::size_t size, std::size_t fifths) { return used * 5 > size * fifths; }

}  // namespace

ActionIdSet::Table::Table(std::size_t size_)
    : ids(std::allocator<QString>().allocate(size_)), marks(new std::uint8_t[size_]), size(size_) {}

ActionIdSet::Table& ActionIdSet::Table::operator=(Table&& other) noexcept {
    if (this != &other) {
        this->~Table();
        ids = std::exchange(other.ids, nullptr);
        marks = std::move(other.marks);
        size = std::exchange(other.size, 0);
        ready = std::exchange(other.ready, 0);
        used = std::exchange(other.used, 0);
    }
    return *this;
}

ActionIdSet::Table::~Table() {
    if (!ids) return;
    std::destroy_n(ids, ready);
    std::allocator<QString>().deallocate(ids, size);
    ids = nullptr;
    marks.reset();
}

void ActionIdSet::Table::makeReady(std::size_t many) {
    const std::size_t n = std::min(many, size - ready);
    std::uninitialized_value_construct_n(ids + ready, n);
    std::fill_n(marks.get() + ready, n, std::uint8_t(empty));
    ready += n;
}

std::ptrdiff_t ActionIdSet::Table::slotOf(const QString& id, std::size_t hash) const {
    if (size == 0) return -1;
    const std::size_t mask = size - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (marks[i] == empty) return -1;
        if (marks[i] == held && ids[i] == id) return std::ptrdiff_t(i);
    }
}

void ActionIdSet::Table::put(QString id, std::size_t hash) {
    const std::size_t mask = size - 1;
    std::size_t i = hash & mask;
    while (marks[i] == held) i = (i + 1) & mask;
    if (marks[i] == empty) ++used;
    marks[i] = held;
    ids[i] = std::move(id);
}

bool ActionIdSet::contains(const QString& id) const {
    const std::size_t hash = qHash(id);
    return table.slotOf(id, hash) >= 0 || (old.size != 0 && old.slotOf(id, hash) >= 0);
}

void ActionIdSet::insert(const QString& id) {
    if (contains(id)) return;
    if (table.size == 0) growNow(slotsFor(1));
    advance(kReadiedPerInsert, kMovesPerInsert);
    if (next.size == 0 && old.size == 0 && over(table.used + 1, table.size, 3)) {
        next = Table(std::max(slotsFor(count + 1), table.size * 2));
        advance(kReadiedPerInsert, 0);
    }
    if (over(table.used + 1, table.size, 4)) {
        // The growth has not kept up (many removals between the inserts): it ends now.
        moveAll();
        if (next.size == 0) next = Table(slotsFor(count + 1));
        advance(next.size, 0);
        moveAll();
    }
    table.put(id, qHash(id));
    ++count;
}

void ActionIdSet::remove(const QString& id) {
    const std::size_t hash = qHash(id);
    for (Table* t : {&table, &old}) {
        if (const std::ptrdiff_t i = t->slotOf(id, hash); i >= 0) {
            t->marks[std::size_t(i)] = left;
            t->ids[std::size_t(i)] = QString();
            --count;
            return;
        }
    }
}

void ActionIdSet::clear() {
    table = Table();
    next = Table();
    old = Table();
    oldNext = 0;
    count = 0;
}

void ActionIdSet::advance(std::size_t readied, std::size_t moves) {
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
        if (old.marks[oldNext] != held) continue;
        const std::size_t hash = qHash(old.ids[oldNext]);
        table.put(std::move(old.ids[oldNext]), hash);
        // Moved slots are marked left: the probes of the ids still there go on past them.
        old.marks[oldNext] = left;
    }
    if (oldNext == old.size) {
        old = Table();
        oldNext = 0;
    }
}

void ActionIdSet::moveAll() {
    if (old.size != 0) advance(0, old.size);
}

void ActionIdSet::growNow(std::size_t size) {
    Table bigger(size);
    bigger.makeReady(size);
    old = std::exchange(table, std::move(bigger));
    oldNext = 0;
    moveAll();
}
