#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

// The ids of one author's actions on a page (the history's guard against filing an action twice).
// A history can hold a million of them, so the set never rehashes them all in one call: the next
// table is made ready a part at every insert while the current one still has room, then the ids
// move to it a few at every insert, and until the last has moved lookups see both.
class ActionIdSet {
public:
    ActionIdSet() = default;
    ActionIdSet(const ActionIdSet&) = delete;
    ActionIdSet& operator=(const ActionIdSet&) = delete;

    [[nodiscard]] bool contains(const QString& id) const;
    void insert(const QString& id);
    void remove(const QString& id);
    void clear();
    [[nodiscard]] std::size_t size() const { return count; }

private:
    static constexpr std::size_t kReadiedPerInsert = 32768;
    static constexpr std::size_t kMovesPerInsert = 8;
    enum Mark : std::uint8_t { empty = 0, held = 1, left = 2 };

    struct Table {
        Table() = default;
        explicit Table(std::size_t size);
        Table(Table&& other) noexcept { *this = std::move(other); }
        Table& operator=(Table&& other) noexcept;
        ~Table();

        QString* ids = nullptr;
        std::unique_ptr<std::uint8_t[]> marks;  // what each slot holds
        std::size_t size = 0;
        std::size_t ready = 0;  // slots made so far (all of them before the table is used)
        std::size_t used = 0;   // slots not empty (held and left)

        [[nodiscard]] bool isReady() const { return ready == size; }
        void makeReady(std::size_t many);
        // The slot holding the id, or none.
        [[nodiscard]] std::ptrdiff_t slotOf(const QString& id, std::size_t hash) const;
        void put(QString id, std::size_t hash);
    };
    void advance(std::size_t readied, std::size_t moves);
    void moveAll();
    void growNow(std::size_t size);

    Table table;
    Table next;
    Table old;
    std::size_t oldNext = 0;
    std::size_t count = 0;
};
