#pragma once

#include <QList>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "graphic/f_graphic.h"
#include "platform/dirty_rect.h"

// Finds the graphics of a page whose bounds meet a rectangle without visiting every graphic, so
// that a repaint of a small area costs what the area holds. A grid of square cells; each graphic is
// filed under the cells its bound covered when it was last filed, and keeps a sequence number that
// follows the drawing order. A change of geometry is re-filed with `update` by whoever makes it;
// the painter rebuilds the whole index at every full redraw.
class GraphicSpatialIndex {
public:
    static constexpr double kCellSize = 128.0;

    // Files a graphic at the front of the drawing order (name labels and graphics in progress are
    // never filed: they are painted apart from the drawing list).
    void insert(const FGraphicPtr& graphic);
    void remove(const FGraphic* graphic);
    // Files the graphic again under its current bound; nothing for a graphic not filed.
    void update(const FGraphicPtr& graphic);
    void clear();
    // Refiles every graphic of the list, in its order.
    void rebuild(const QList<FGraphicPtr>& drawingList);
    // The list was reordered in place (brought to front, sent back): the sequence follows it.
    void resequence(const QList<FGraphicPtr>& drawingList);

    // The filed graphics whose filed bound meets `rect` (closed edges), back to front.
    [[nodiscard]] std::vector<FGraphic*> query(const DirtyRect& rect) const;
    [[nodiscard]] std::size_t size() const { return filed; }
    [[nodiscard]] bool contains(const FGraphic* graphic) const { return entryOf(graphic) != nullptr; }
    [[nodiscard]] static bool isFiled(const FGraphic& graphic);

private:
    // A page holds one per graphic, so it is kept small: the filed bound in floats rounded outwards
    // (it only ever grows the candidates), the cells it covers computed from it when needed.
    struct Entry {
        FGraphic* graphic = nullptr;  // none: a free slot
        std::uint64_t sequence = 0;
        float left = 0, top = 0, right = -1, bottom = -1;
        // A bound that is not finite or spans too many cells is tested at every query.
        bool wide = false;
        [[nodiscard]] DirtyRect bound() const { return {left, top, right, bottom}; }
    };
    // The cells an entry that is not wide is filed under, inclusive.
    struct Cells {
        int x0, y0, x1, y1;
    };
    [[nodiscard]] static Cells cellsOf(const Entry& entry);
    void file(FGraphic* graphic, Entry& entry);
    void unfile(FGraphic* graphic, const Entry& entry);
    [[nodiscard]] static std::int64_t key(int x, int y) {
        return (static_cast<std::int64_t>(x) << 32) ^ static_cast<std::uint32_t>(y);
    }

    // The entries in fixed blocks, found through each graphic's spatialSlot: the index grows a block
    // at a time, never moving what it holds.
    static constexpr int kBlockBits = 12;
    static constexpr int kBlockSize = 1 << kBlockBits;
    [[nodiscard]] Entry* entryOf(const FGraphic* graphic) const;
    [[nodiscard]] Entry& slot(int i) const { return blocks[size_t(i >> kBlockBits)][size_t(i & (kBlockSize - 1))]; }
    Entry& take(FGraphic* graphic);
    void release(Entry& entry);
    template <class F>
    void forEachEntry(F&& f) const {
        for (int i = 0; i < slotsUsed; ++i) {
            if (Entry& e = slot(i); e.graphic) f(e);
        }
    }

    std::vector<std::unique_ptr<Entry[]>> blocks;
    int slotsUsed = 0;            // slots ever handed out (free ones among them)
    std::vector<int> freeSlots;
    std::size_t filed = 0;
    std::unordered_map<std::int64_t, std::vector<FGraphic*>> cells;
    std::vector<FGraphic*> wide;
    std::uint64_t nextSequence = 0;
};
