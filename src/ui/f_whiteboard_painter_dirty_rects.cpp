// The painter's dirty-rectangle generations. They decide nothing about painting (repaints are never
// clipped); a drawer posts its task with what they return.
#include "ui/f_whiteboard_painter.h"

namespace {

double areaOf(const DirtyRect& r) { return r.width() * r.height(); }

// Strict overlap: rectangles that only touch along an edge are kept apart.
bool sharesArea(const DirtyRect& a, const DirtyRect& b) {
    // With strict comparisons, a rectangle ending at x = 10 and one starting at x = 10 share
    // nothing.
    return a.right > b.left && b.right > a.left && a.bottom > b.top && b.bottom > a.top;
}

// `from` must be another vector than `to`: inserting a vector's own range into itself is
// undefined.
void append(std::vector<DirtyRect>& to, const std::vector<DirtyRect>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

std::vector<DirtyRect> FWhiteBoardPainter::getCurrentDirtyRects(std::vector<DirtyRect>& rects) {
    if (dirtyRects1.empty()) {
        dirtyRects1 = combineSingleRects(rects);
    }
    // The first call with rectangles passes all three tests, so it fills the three generations at
    // once. With all three filled, a call returns its rectangles as they came, until
    // clearDirtyRects.
    if (dirtyRects2.empty()) {
        dirtyRects2 = combineSingleRects(rects);
        append(rects, dirtyRects1);
        append(rects, dirtyRects2);
        rects = combineSingleRects(rects);
    }
    if (!dirtyRects3.empty()) {
        return rects;
    }
    dirtyRects3 = combineSingleRects(rects);
    append(rects, dirtyRects1);
    append(rects, dirtyRects2);
    append(rects, dirtyRects3);
    // The caller's `rects` keeps the appended, uncombined list; the return value is the combined
    // copy.
    return combineSingleRects(rects);
}

std::vector<DirtyRect> FWhiteBoardPainter::getCurrentDirtyRectsByRect(const DirtyRect& rect) {
    std::vector<DirtyRect> rects{rect};
    return getCurrentDirtyRects(rects);
}

std::vector<DirtyRect> FWhiteBoardPainter::combineSingleRects(const std::vector<DirtyRect>& rects) {
    std::vector<DirtyRect> kept;
    std::vector<double> areas;
    for (const DirtyRect& r : rects) {
        bool merged = false;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const DirtyRect joined = kept[i].united(r);
            // Joining must save area. Squares 0..10 and 5..15 in x, both 0..10 in y, join to 150 <
            // 200; squares overlapping by one unit at a corner join to 361 > 200 and stay apart.
            if (sharesArea(r, kept[i]) && areaOf(joined) < areas[i] + areaOf(r)) {
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
                areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
                kept.push_back(joined);
                areas.push_back(areaOf(joined));
                merged = true;
                // The erase shifted the indices, so the scan ends here; the joined rectangle goes
                // last and is compared with later input, not with the others already kept.
                break;
            }
        }
        if (!merged) {
            kept.push_back(r);
            areas.push_back(areaOf(r));
        }
    }
    return kept;
}

void FWhiteBoardPainter::clearDirtyRects() {
    dirtyRects1.clear();
    dirtyRects2.clear();
    dirtyRects3.clear();
}
