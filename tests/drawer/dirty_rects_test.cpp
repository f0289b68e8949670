/*
 * Checks how FWhiteBoardPainter prepares repaint areas, on a bare painter with no page or screen:
 * which rectangles come back as areas are handed in one after another, and how a list of
 * rectangles is reduced by merging.
 */
#include <gtest/gtest.h>

#include "ui/f_whiteboard_painter.h"

namespace {

TEST(DirtyRectsTest, GenerationsFillOnceThenAreasPassUnchanged) {
    FWhiteBoardPainter painter;
    const DirtyRect a(0, 0, 10, 10);
    const DirtyRect b(50, 50, 60, 60);
    EXPECT_EQ(painter.getCurrentDirtyRectsByRect(a), std::vector<DirtyRect>{a});
    // Only b comes back: the area of the call before is not joined to it.
    EXPECT_EQ(painter.getCurrentDirtyRectsByRect(b), std::vector<DirtyRect>{b});

    painter.clearDirtyRects();
    std::vector<DirtyRect> list{b};
    // One call after the clearing is enough to fill both the first and the third list.
    EXPECT_EQ(painter.getCurrentDirtyRects(list), std::vector<DirtyRect>{b});
    EXPECT_EQ(painter.dirtyRects1, std::vector<DirtyRect>{b});
    EXPECT_EQ(painter.dirtyRects3, std::vector<DirtyRect>{b});
}

TEST(DirtyRectsTest, CombiningMergesOverlapsThatSaveArea) {
    struct Case {
        const char* name;
        std::vector<DirtyRect> in;
        std::vector<DirtyRect> out;
    };
    const Case cases[] = {
        {"equal", {{0, 0, 10, 10}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}},
        {"disjoint keep their order", {{20, 0, 30, 10}, {0, 0, 10, 10}}, {{20, 0, 30, 10}, {0, 0, 10, 10}}},
        {"touching edges stay apart", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 10, 10}, {10, 0, 20, 10}}},
        {"overlap goes to the end",
         {{0, 0, 10, 10}, {40, 0, 50, 10}, {5, 0, 15, 10}},
         {{40, 0, 50, 10}, {0, 0, 15, 10}}},
        {"a cross whose union is larger stays apart",
         {{0, 4, 10, 6}, {4, 0, 6, 10}},
         {{0, 4, 10, 6}, {4, 0, 6, 10}}},
    };
    // Order counts in the comparison. The merged overlap covers 150 where its parts sum to 200;
    // the cross would cover 100 instead of 40.
    for (const Case& c : cases) {
        EXPECT_EQ(FWhiteBoardPainter::combineSingleRects(c.in), c.out) << c.name;
    }
}

}  // namespace
