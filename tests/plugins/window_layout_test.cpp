#include "window_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(WindowLayout, PutsTheHostAtTheRightAndGivesTheBoardTheRestOnCommonScreens) {
    struct Case {
        QRect area;
        QRect host;
        QRect board;
    };
    const QSize preferred(900, 640);
    const int minWidth = 640;
    const std::vector<Case> cases = {
        // The laptop: the controls as narrow as they go, the board what is left, at 16:9.
        {QRect(0, 0, 1366, 768), QRect(726, 0, 640, 640), QRect(0, 0, 726, 408)},
        {QRect(0, 0, 1920, 1080), QRect(1280, 0, 640, 640), QRect(0, 0, 1280, 720)},
        // Room for the board's 1600: the host widens to what it prefers, the board takes the rest.
        {QRect(0, 0, 2560, 1440), QRect(1660, 0, 900, 640), QRect(0, 0, 1660, 933)},
        // A panel at the top and a short screen: the free area is what counts.
        {QRect(0, 30, 1920, 570), QRect(1280, 30, 640, 570), QRect(0, 30, 1280, 570)},
        // Too narrow for both: the board has the whole area.
        {QRect(0, 0, 800, 600), QRect(160, 0, 640, 600), QRect(0, 0, 800, 600)},
    };
    for (const Case& c : cases) {
        const WindowLayout layout = WindowLayout::compute(c.area, minWidth, preferred);
        EXPECT_EQ(layout.host, c.host) << c.area.width() << "x" << c.area.height();
        EXPECT_EQ(layout.board, c.board) << c.area.width() << "x" << c.area.height();
        EXPECT_TRUE(c.area.contains(layout.host)) << c.area.width();
        EXPECT_TRUE(c.area.contains(layout.board)) << c.area.width();
        if (c.area.width() >= minWidth + WindowLayout::boardMinWidth) {
            EXPECT_FALSE(layout.host.intersects(layout.board)) << c.area.width();
        }
    }
}

}  // namespace
