#include "ui/window_fit.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <vector>

namespace {

TEST(WindowFit, ReadsGeometryTextAndRefusesAnyOtherForm) {
    EXPECT_EQ(WindowFit::parseGeometry("726x408+0+0"), QRect(0, 0, 726, 408));
    EXPECT_EQ(WindowFit::parseGeometry(" 1280x720+-8+30 "), QRect(-8, 30, 1280, 720));
    EXPECT_EQ(WindowFit::geometryText(QRect(-8, 30, 1280, 720)), "1280x720+-8+30");
    for (const char* bad : {"", "1280x720", "1280x720+0", "0x720+0+0", "1280x0+0+0", "1280 x 720+0+0",
                            "1280x720+0+0+0", "-5x720+0+0", "123456x1+0+0", "wxh+x+y"}) {
        EXPECT_FALSE(WindowFit::parseGeometry(QString::fromLatin1(bad))) << bad;
    }
}

TEST(WindowFit, GivesTheClientWhatTheFrameLeavesOfTheBounds) {
    struct Case {
        QSize bounds;
        QSize client;
        QMargins margins;
        QSize expected;
    };
    const QMargins frame(1, 24, 1, 1);
    const std::vector<Case> cases = {
        // Filling the bounds: less the frame once it is known.
        {{726, 408}, {}, {}, {726, 408}},
        {{726, 408}, {}, frame, {724, 383}},
        // A size asked for: kept when it fits, else the largest of its shape that does.
        {{1920, 1080}, {1600, 900}, frame, {1600, 900}},
        {{1366, 768}, {1600, 900}, {}, {1365, 768}},
        {{1366, 768}, {1600, 900}, frame, {1320, 743}},
        // A frame larger than the bounds leaves a window, however small.
        {{10, 10}, {}, QMargins(20, 20, 20, 20), {1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowFit::clientSize(c.bounds, c.client, c.margins), c.expected)
            << c.bounds.width() << "x" << c.bounds.height() << " margins " << c.margins.top();
    }
}

TEST(WindowFit, PlacesAWindowWithoutAFrameAtOnce) {
    QWidget window;
    WindowFit::apply(window, QRect(40, 30, 726, 408), QSize(1600, 900), "test");
    EXPECT_EQ(window.pos(), QPoint(40, 30));
    EXPECT_EQ(window.size(), QSize(725, 408));
}

}  // namespace
