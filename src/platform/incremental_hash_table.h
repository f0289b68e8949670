#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <utility>

// An open-addressed hash table, linear probing, that never rehashes all its entries in one call:
// the next table is made ready a part at every insert while the current one still has room, then
// the entries move to it a few at every insert, and until the last has moved lookups see both.
//
// The entries themselves mark what a slot holds, so a slot costs only an Entry. `Traits` says:
//   static std::size_t hash(const Entry&);  // where the entry is filed
//   static bool isEmpty(const Entry&);      // a value-initialised Entry is empty
//   static bool isLeft(const Entry&);       // the tombstone of an entry that left or moved
//   static void leave(Entry&);              // makes it a tombstone, releasing what it held
// Lookups are by hash and a predicate, so the key need not be stored apart from the entry.
template <class Entry, class Traits>
class IncrementalHashTable {
public:
    // Per insert: slots of the next table made ready, and slots of the old one moved. Both finish
    // long before the table in use fills.
    static constexpr std::size_t kReadiedPerInsert = 32768;
    static constexpr std::size_t kMovesPerInsert = 8;

    IncrementalHashTable() = default;
    IncrementalHashTable(const IncrementalHashTable&) = delete;
    IncrementalHashTable& operator=(const IncrementalHashTable&) = delete;

    [[nodiscard]] std::size_t size() const { return count; }

    // The filed entry along `hash`'s probe that `match` accepts, or none.
    template <class Match>
    [[nodiscard]] const Entry* find(std::size_t hash, Match match) const {
        if (const Entry* e = table.find(hash, match)) return e;
        return old.size == 0 ? nullptr : old.find(hash, match);
    }
    template <class Match>
    [[nodiscard]] Entry* find(std::size_t hash, Match match) {
        return const_cast<Entry*>(std::as_const(*this).find(hash, match));
    }
    // The filed entry that `match` accepts, by a pass over every slot: for entries no longer
    // filed where their hash says.
    template <class Match>
    [[nodiscard]] Entry* scan(Match match) {
        if (Entry* e = table.scan(match)) return e;
        return old.size == 0 ? nullptr : old.scan(match);
    }

    // Files `entry` under `hash` (the caller refuses entries already filed).
    void insert(Entry entry, std::size_t hash) {
        if (table.size == 0) growNow(slotsFor(1));
        advance(kReadiedPerInsert, kMovesPerInsert);
        if (next.size == 0 && old.size == 0 && over(table.used + 1, table.size, 3)) {
            next = Table(std::max(slotsFor(count + 1), table.size * 2));
            advance(kReadiedPerInsert, 0);
        }
        if (over(table.used + 1, table.size, 4)) {
            moveAll();
            if (next.size != 0 && next.size - next.ready > 4 * table.size) {
                // A large table reserved and still being made ready: a small one in between, at once.
                growNow(slotsFor(count + 1) * 2);
            } else {
                // The growth has not kept up (many removals between the inserts): it ends now.
                if (next.size == 0) next = Table(slotsFor(count + 1));
                advance(next.size, 0);
                moveAll();
            }
        }
        table.put(std::move(entry), hash);
        ++count;
    }

    // Unfiles an entry that find() or scan() returned.
    void erase(Entry* entry) {
        Traits::leave(*entry);
        --count;
    }

    void clear() {
        table = Table();
        next = Table();
        old = Table();
        oldNext = 0;
        count = 0;
    }

    // Room for `more` entries beyond those filed; the table for them is made ready over the next
    // inserts, as a growth is.
    void reserve(std::size_t more) {
        const std::size_t size = slotsFor(count + more);
        if (size <= std::max(table.size, next.size)) return;
        // A growth under way to a smaller table finishes first.
        moveAll();
        if (next.size != 0) {
            advance(next.size, 0);
            moveAll();
        }
        next = Table(size);
    }

private:
    // Slots for `entries` at between two and four in five in use, at least 16.
    static std::size_t slotsFor(std::size_t entries) {
        return std::max<std::size_t>(16, std::bit_ceil(entries * 5 / 4 + 1));
    }
    // A table in use stays at most four slots in five full, so probes stay short; a growth begins
    // at three in five, which leaves it a fifth of the table's inserts to finish in.
    static bool over(std::size_t used, std::size_t size, std::size_t fifths) { return used * 5 > size * fifths; }
    static bool holds(const Entry& e) { return !Traits::isEmpty(e) && !Traits::isLeft(e); }

    struct Table {
        Table() = default;
        explicit Table(std::size_t size_) : entries(std::allocator<Entry>().allocate(size_)), size(size_) {}
        Table(Table&& other) noexcept { *this = std::move(other); }
        Table& operator=(Table&& other) noexcept {
            if (this != &other) {
                release();
                entries = std::exchange(other.entries, nullptr);
                size = std::exchange(other.size, 0);
                ready = std::exchange(other.ready, 0);
                used = std::exchange(other.used, 0);
            }
            return *this;
        }
        ~Table() { release(); }

        Entry* entries = nullptr;
        std::size_t size = 0;
        std::size_t ready = 0;  // slots made so far (all of them before the table is used)
        std::size_t used = 0;   // slots not empty (entries and tombstones)

        void release() {
            if (!entries) return;
            std::destroy_n(entries, ready);
            std::allocator<Entry>().deallocate(entries, size);
            entries = nullptr;
        }
        [[nodiscard]] bool isReady() const { return ready == size; }
        void makeReady(std::size_t many) {
            const std::size_t n = std::min(many, size - ready);
            std::uninitialized_value_construct_n(entries + ready, n);
            ready += n;
        }
        template <class Match>
        [[nodiscard]] Entry* find(std::size_t hash, Match& match) const {
            if (size == 0) return nullptr;
            const std::size_t mask = size - 1;
            for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
                Entry& e = entries[i];
                if (Traits::isEmpty(e)) return nullptr;
                if (!Traits::isLeft(e) && match(std::as_const(e))) return &e;
            }
        }
        template <class Match>
        [[nodiscard]] Entry* scan(Match& match) const {
            for (std::size_t i = 0; i < size; ++i) {
                if (holds(entries[i]) && match(std::as_const(entries[i]))) return &entries[i];
            }
            return nullptr;
        }
        // Into a table with room.
        void put(Entry entry, std::size_t hash) {
            const std::size_t mask = size - 1;
            std::size_t i = hash & mask;
            while (holds(entries[i])) i = (i + 1) & mask;
            if (Traits::isEmpty(entries[i])) ++used;
            entries[i] = std::move(entry);
        }
    };

    // One step of a growth under way: readies part of the next table, takes it into use once ready,
    // moves part of the old one.
    void advance(std::size_t readied, std::size_t moves) {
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
            Entry& e = old.entries[oldNext];
            if (!holds(e)) continue;
            const std::size_t hash = Traits::hash(e);
            table.put(std::move(e), hash);
            // Moved slots become tombstones: the probes of the entries still there go on past them.
            Traits::leave(e);
        }
        if (oldNext == old.size) {
            old = Table();
            oldNext = 0;
        }
    }
    void moveAll() {
        if (old.size != 0) advance(0, old.size);
    }
    // A table of `size` slots made and filled now: for small tables only.
    void growNow(std::size_t size) {
        Table bigger(size);
        bigger.makeReady(size);
        old = std::exchange(table, std::move(bigger));
        oldNext = 0;
        moveAll();
    }

    Table table;
    Table next;               // being made ready; no slots when no growth is under way
    Table old;                // being emptied into `table`
    std::size_t oldNext = 0;  // the old table's slots below this have moved
    std::size_t count = 0;    // entries filed, in both tables
};
