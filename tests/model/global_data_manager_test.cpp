/*
 * Checks how the scale and the canvas size follow from the drawer and whiteboard sizes, and that
 * the drawer setters send a signal. The tests work on one process-wide instance, write its public
 * fields directly and then ask for the derived value. The fixture resets that instance before and
 * after each test, so each starts from a 1600 by 900 drawer and a 3840 by 2160 board.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/f_global_data_manager.h"

namespace {

class GlobalDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override { GlobalDataManager::resetForTest(); }
    void TearDown() override { GlobalDataManager::resetForTest(); }
    // Bound before SetUp runs, so the reset must work on this same object and not replace it.
    GlobalDataManager& g = GlobalDataManager::instance();
};

TEST_F(GlobalDataManagerTest, SizeRadioFitsTheWhiteboardIntoTheDrawer) {
    struct Case {
        int dw, dh, bw, bh;
        bool infinite;
        double expected;
    };
    // The smaller of the width and height ratios wins: 1920 by 1000 gives 0.5 and about 0.463, so
    // height decides. An infinite board is not scaled.
    const Case cases[] = {
        {1600, 900, 3840, 2160, false, 1600.0 / 3840.0},
        {1920, 1000, 3840, 2160, false, 1000.0 / 2160.0},
        {1000, 1000, 3840, 2160, false, 1000.0 / 3840.0},
        {1920, 1000, 3840, 2160, true, 1.0},
    };
    for (const Case& c : cases) {
        g.drawerWidth = c.dw;
        g.drawerHeight = c.dh;
        g.boardWidth = c.bw;
        g.boardHeight = c.bh;
        g.isInfinity = c.infinite;
        EXPECT_DOUBLE_EQ(g.getSizeRadio(), c.expected) << c.dw << "x" << c.dh;
    }
}

TEST_F(GlobalDataManagerTest, SizeRadioKeepsTheLastGoodValueForNonPositiveSizes) {
    // Stores the good value that each bad size below must fall back to.
    EXPECT_DOUBLE_EQ(g.getSizeRadio(), 1600.0 / 3840.0);
    const int bad[][4] = {
        {0, 900, 3840, 2160}, {1600, 0, 3840, 2160}, {1600, 900, 0, 2160}, {1600, 900, 3840, -5}};
    for (const auto& s : bad) {
        g.drawerWidth = s[0];
        g.drawerHeight = s[1];
        g.boardWidth = s[2];
        g.boardHeight = s[3];
        const double r = g.getSizeRadio();
        EXPECT_TRUE(std::isfinite(r));
        EXPECT_DOUBLE_EQ(r, 1600.0 / 3840.0);
    }
}

TEST_F(GlobalDataManagerTest, CanvasSizeOnBoundedAndInfiniteBoards) {
    // A bounded board ignores the size passed in and returns the drawer's size.
    EXPECT_EQ(g.canvasSizeFor(1920, 1080), QSizeF(1600, 900));
    g.isInfinity = true;
    // The passed size times 1600/3840: 1920 becomes 800 and 1080 becomes 450.
    EXPECT_EQ(g.canvasSizeFor(1920, 1080), QSizeF(800, 450));
    EXPECT_EQ(g.canvasSizeFor(0, 0), QSizeF(0, 0));
    g.boardWidth = 0;
    g.boardHeight = -1;
    const QSizeF s = g.canvasSizeFor(1920, 1080);
    EXPECT_TRUE(std::isfinite(s.width()) && std::isfinite(s.height()));
    g.isInfinity = false;
    g.drawerWidth = -10;
    // A negative drawer width comes out as 0, not as a negative canvas.
    EXPECT_EQ(g.canvasSizeFor(0, 0).width(), 0.0);
}

TEST_F(GlobalDataManagerTest, DrawerSettersNotify) {
    int notified = 0;
    auto c = QObject::connect(&g, &GlobalDataManager::drawerSizeChanged, [&] { ++notified; });
    g.setDrawerWidth(800);
    g.setDrawerHeight(450);
    // The lambda holds a reference to a local, so the connection must end before the test does, as
    // the sender outlives it.
    QObject::disconnect(c);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(g.drawerWidth, 800);
    EXPECT_EQ(g.drawerHeight, 450);
}

}  // namespace
