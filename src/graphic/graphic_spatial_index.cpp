/*
 * Sorts graphics into a hash map of grid cells and answers a rectangle query from the cells it
 * touches, or from every entry when that is cheaper. A graphic carries its slot number, and the
 * slot's entry remembers the bound it was filed under, so unfile() finds the same cells after the
 * graphic has moved. Bounds too large or impossible to place go to the wide list instead.
 * Insertion runs take() then file(), removal unfile() then release(). The index holds plain
 * pointers and keeps no graphic alive.
 */
#include "graphic/graphic_spatial_index.h"

#include <algorithm>
#include <cmath>

namespace {

// More cells than this and the graphic is tested directly at every query: filing a page-sized
// graphic under hundreds of cells would cost more than testing it.
constexpr long kMaxCells = 256;

// Moves the last element into the gap instead of shifting the rest. The order inside a list is
// lost, which is harmless because query() sorts by sequence.
void eraseOne(std::vector<FGraphic*>& list, FGraphic* g) {
    const auto it = std::find(list.begin(), list.end(), g);
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
}

bool meets(const DirtyRect& a, const DirtyRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

bool GraphicSpatialIndex::isFiled(const FGraphic& graphic) {
    return graphic.kind == FGraphic::kindNormal || graphic.kind == FGraphic::kindFinishedTrace;
}

GraphicSpatialIndex::Cells GraphicSpatialIndex::cellsOf(const Entry& entry) {
    // Floor, not truncation, so cells left of or above zero stay distinct: -5 falls in cell -1 and
    // 200 in cell 1.
    const auto cell = [](float v) { return static_cast<int>(std::floor(double(v) / kCellSize)); };
    return {cell(entry.left), cell(entry.top), cell(entry.right), cell(entry.bottom)};
}

void GraphicSpatialIndex::file(FGraphic* graphic, Entry& entry) {
    const DirtyRect b = graphic->getBound();
    // Outwards: the float below the left and top edges, above the right and bottom ones.
    const auto down = [](double v) {
        const float f = static_cast<float>(v);
        return double(f) > v ? std::nextafter(f, -INFINITY) : f;
    };
    // Conversion to float rounds to the nearest value and may land inside the bound. 16777217
    // becomes 16777216, which is too small for a right edge, so the next float up, 16777218, is
    // taken.
    const auto up = [](double v) {
        const float f = static_cast<float>(v);
        return double(f) < v ? std::nextafter(f, INFINITY) : f;
    };
    entry.left = down(b.left), entry.top = down(b.top), entry.right = up(b.right),
    entry.bottom = up(b.bottom);
    const bool finite = std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) &&
                        std::isfinite(b.bottom) && b.left <= b.right && b.top <= b.bottom;
    // Within 1e9 a cell number stays below about 7.9 million, so the casts to int in cellsOf()
    // cannot overflow. This has to be settled before cellsOf() is called.
    entry.wide = !finite || std::abs(b.left) > 1e9 || std::abs(b.right) > 1e9 || std::abs(b.top) > 1e9 ||
                 std::abs(b.bottom) > 1e9;
    if (!entry.wide) {
        const Cells c = cellsOf(entry);
        // Both end cells count. A bound from 0 to 1920 on both axes covers 16 x 16 = 256 cells and
        // is still filed in the grid; one from 0 to 2048 covers 17 x 17 = 289 and becomes wide.
        entry.wide = (long(c.x1) - c.x0 + 1) * (long(c.y1) - c.y0 + 1) > kMaxCells;
    }
    if (entry.wide) {
        wide.push_back(graphic);
        return;
    }
    const Cells c = cellsOf(entry);
    for (int x = c.x0; x <= c.x1; ++x) {
        for (int y = c.y0; y <= c.y1; ++y) cells[key(x, y)].push_back(graphic);
    }
}

void GraphicSpatialIndex::unfile(FGraphic* graphic, const Entry& entry) {
    if (entry.wide) {
        eraseOne(wide, graphic);
        return;
    }
    // The cells come from the filed bound, not from the graphic's present one, so this must run
    // before the entry is overwritten or released.
    const Cells c = cellsOf(entry);
    for (int x = c.x0; x <= c.x1; ++x) {
        for (int y = c.y0; y <= c.y1; ++y) {
            const auto it = cells.find(key(x, y));
            if (it == cells.end()) continue;
            eraseOne(it->second, graphic);
            // Emptied cells are dropped, so cells.size() counts filled cells only; query() relies
            // on that when it chooses how to search.
            if (it->second.empty()) cells.erase(it);
        }
    }
}

GraphicSpatialIndex::Entry* GraphicSpatialIndex::entryOf(const FGraphic* graphic) const {
    // A slot number left from before a clear(), or given by another index, may lie beyond the
    // slots used here.
    if (!graphic || graphic->spatialSlot < 0 || graphic->spatialSlot >= slotsUsed) return nullptr;
    Entry& e = slot(graphic->spatialSlot);
    // The slot is this index's only while its entry names the graphic.
    return e.graphic == graphic ? &e : nullptr;
}

GraphicSpatialIndex::Entry& GraphicSpatialIndex::take(FGraphic* graphic) {
    int i;
    if (!freeSlots.empty()) {
        i = freeSlots.back();
        freeSlots.pop_back();
    } else {
        // A new block is needed only when every slot so far was handed out. Slot 5000 lies in
        // block 1 at position 904, and earlier entries keep their addresses.
        if (slotsUsed == int(blocks.size()) * kBlockSize) blocks.push_back(std::make_unique<Entry[]>(kBlockSize));
        i = slotsUsed++;
    }
    Entry& e = slot(i);
    e = Entry{};
    e.graphic = graphic;
    graphic->spatialSlot = i;
    ++filed;
    return e;
}

void GraphicSpatialIndex::release(Entry& entry) {
    // The slot number is read first, since the next line wipes it from the graphic.
    const int i = entry.graphic->spatialSlot;
    entry.graphic->spatialSlot = -1;
    entry.graphic = nullptr;
    freeSlots.push_back(i);
    --filed;
}

void GraphicSpatialIndex::insert(const FGraphicPtr& graphic) {
    if (!graphic || !isFiled(*graphic)) return;
    FGraphic* g = graphic.get();
    // Inserting a filed graphic again moves it to the front: the old entry goes and a new sequence
    // number is given.
    if (Entry* old = entryOf(g)) {
        unfile(g, *old);
        release(*old);
    }
    Entry& entry = take(g);
    entry.sequence = nextSequence++;
    file(g, entry);
}

void GraphicSpatialIndex::remove(const FGraphic* graphic) {
    Entry* e = entryOf(graphic);
    if (!e) return;
    unfile(e->graphic, *e);
    release(*e);
}

void GraphicSpatialIndex::update(const FGraphicPtr& graphic) {
    if (!graphic) return;
    Entry* e = entryOf(graphic.get());
    if (!e) return;
    // The old cells are left before file() overwrites the bound that names them. The sequence is
    // untouched, so the graphic keeps its place in the drawing order.
    unfile(graphic.get(), *e);
    file(graphic.get(), *e);
}

void GraphicSpatialIndex::clear() {
    // The graphics' slots are left as they are: a slot names this index's entry only while that
    // entry names the graphic, and the graphics may be gone already.
    blocks.clear();
    slotsUsed = 0;
    freeSlots.clear();
    filed = 0;
    cells.clear();
    wide.clear();
    nextSequence = 0;
}

void GraphicSpatialIndex::rebuild(const QList<FGraphicPtr>& drawingList) {
    clear();
    for (const auto& g : drawingList) insert(g);
}

void GraphicSpatialIndex::resequence(const QList<FGraphicPtr>& drawingList) {
    for (const auto& g : drawingList) {
        // Numbering continues from nextSequence, so a filed graphic absent from the list keeps a
        // lower number and sorts behind those listed.
        if (Entry* e = entryOf(g.get())) e->sequence = nextSequence++;
    }
}

std::vector<FGraphic*> GraphicSpatialIndex::query(const DirtyRect& rect) const {
    std::vector<std::pair<std::uint64_t, FGraphic*>> found;
    const auto consider = [&](FGraphic* g) {
        const Entry* e = entryOf(g);
        // Sharing a cell only means being near, so the filed bound is tested as well.
        if (e && meets(e->bound(), rect)) found.emplace_back(e->sequence, g);
    };
    const bool finite = std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
                        std::isfinite(rect.bottom);
    // Cell spans are counted in doubles: a huge rectangle must not overflow the integer cell range.
    const auto cell = [](double v) { return std::floor(v / kCellSize); };
    const double spanX = finite ? cell(rect.right) - cell(rect.left) + 1 : 0;
    const double spanY = finite ? cell(rect.bottom) - cell(rect.top) + 1 : 0;
    // A rectangle from (0, 0) to (300, 100) spans 3 x 1 cells. With 2 filled cells the entries are
    // scanned; with 10 the three cells are looked up.
    const bool scanAll = !finite || spanX * spanY > static_cast<double>(cells.size());
    const long x0 = scanAll ? 0 : static_cast<long>(cell(rect.left)),
               x1 = scanAll ? -1 : static_cast<long>(cell(rect.right));
    const long y0 = scanAll ? 0 : static_cast<long>(cell(rect.top)),
               y1 = scanAll ? -1 : static_cast<long>(cell(rect.bottom));
    if (scanAll) {
        // A rectangle over more cells than are filled: every graphic is a candidate.
        forEachEntry([&](const Entry& entry) {
            // A rectangle that is not finite cannot rule anything out, so every filed graphic is
            // returned.
            if (meets(entry.bound(), rect) || !finite) found.emplace_back(entry.sequence, entry.graphic);
        });
    } else {
        for (long x = x0; x <= x1; ++x) {
            for (long y = y0; y <= y1; ++y) {
                const auto it = cells.find(key(static_cast<int>(x), static_cast<int>(y)));
                if (it == cells.end()) continue;
                for (FGraphic* g : it->second) consider(g);
            }
        }
        // A bound that cannot be placed is never skipped.
        for (FGraphic* g : wide) {
            if (const Entry* e = entryOf(g)) found.emplace_back(e->sequence, g);
        }
    }
    // A graphic filed in several cells is found several times with the same sequence. Sorting puts
    // the copies side by side for unique() and leaves the result back to front.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<FGraphic*> result;
    result.reserve(found.size());
    for (const auto& [seq, g] : found) result.push_back(g);
    return result;
}
