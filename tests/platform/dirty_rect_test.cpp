/*
 * Checks how DirtyRect, built from left, top, right and bottom edges, is joined, grown and tested
 * for points. In a union an absent or non-finite rectangle adds nothing, while a zero-size one
 * still stretches the result.
 */
#include "platform/dirty_rect.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DirtyRect, UnionKeepsZeroSizeRectangles) {
    const DirtyRect point(5, 5, 5, 5);
    const DirtyRect r(10, 10, 20, 20);
    EXPECT_EQ(point.united(r), DirtyRect(5, 5, 20, 20));
    EXPECT_EQ(uniteDirty(std::nullopt, r), r);
    EXPECT_EQ(uniteDirty(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(r.grown(5), DirtyRect(5, 5, 25, 25));
    // Each side has its own margin: 10 - 10 = 0 on the left, 10 - 35 = -25 at the top.
    EXPECT_EQ(r.grown(10, 35, 10, 10), DirtyRect(0, -25, 30, 30));
    EXPECT_TRUE(DirtyRect().isZero());
    EXPECT_TRUE(point.isEmpty());
}

TEST(DirtyRect, HalfOpenContainment) {
    const DirtyRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsHalfOpen({0, 0}));
    // The right and bottom edges lie outside, so a point on an edge shared by two neighbours
    // belongs to one of them.
    EXPECT_FALSE(r.containsHalfOpen({10, 5}));
    EXPECT_FALSE(r.containsHalfOpen({5, 10}));
    // The full width and height are given: 10 ± 2.5 across, 10 ± 1.5 down.
    EXPECT_EQ(DirtyRect::centered({10, 10}, 5, 3), DirtyRect(7.5, 8.5, 12.5, 11.5));
}

TEST(DirtyRect, UnionsIgnoreMembersWithANonFiniteEdge) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const DirtyRect r(10, 10, 20, 20);
    const DirtyRect bad[] = {{nan, 0, 5, 5}, {0, 0, inf, 5}, {-inf, -inf, inf, inf}, {0, 0, 5, nan}};
    for (const DirtyRect& b : bad) {
        // Either order gives the finite member alone.
        EXPECT_EQ(r.united(b), r);
        EXPECT_EQ(b.united(r), r);
        EXPECT_EQ(uniteDirty(r, b), r);
        EXPECT_EQ(uniteDirty(b, r), r);
        EXPECT_EQ(uniteDirty(b, std::nullopt), std::nullopt);
    }
}

}  // namespace
