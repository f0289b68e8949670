/*
 * Drives a real window through ScreenRig and checks how the screen state fits its canvas to the
 * window, takes its user from the command line, routes pointer events to the active tool and
 * handles board sizes. Building a rig resets the GlobalDataManager singleton, so what one test
 * changes there does not reach the next. Canvas fitting and painting finish later than the call
 * that causes them, so tests wait for settled() or for a condition before they measure. The
 * pointer tests put a recording gesture in place of a tool and compare the events it was handed.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <climits>
#include <utility>

#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "screen_test_support.h"
#include "ui/f_whiteboard.h"
#include "ui/f_whiteboard_painter.h"

using screentest::pointer;
using screentest::ScreenRig;
using Kind = PointerEvent::Kind;

// The bounded canvas is the largest one of the ratio that fits: 1600 x 1000 is limited by its
// width, 1600 / (16/9) = 900, and 2000 x 900 by its height, 900 * 16/9 = 1600. An infinite board
// takes the window as it is. A zero or negative side gives an empty size in both modes, and a
// ratio of 0 gives the 16:9 result.
TEST(FitCanvas, BoundedFitsTheRatioInfiniteTakesTheWindow) {
    struct Case {
        double w, h;
        bool infinite;
        QSizeF expected;
    } cases[] = {
        {1600, 1000, false, {1600, 900}}, {2000, 900, false, {1600, 900}}, {2000, 900, true, {2000, 900}},
        {1600, 900, false, {1600, 900}},  {0, 900, false, {0, 0}},         {800, -1, true, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FWhiteBoardStatusState::fitCanvas(c.w, c.h, 16.0 / 9.0, c.infinite), c.expected)
            << c.w << " x " << c.h << (c.infinite ? " infinite" : "");
    }
    // A broken ratio from outside never divides by zero.
    EXPECT_EQ(FWhiteBoardStatusState::fitCanvas(1600, 1000, 0.0, false), QSizeF(1600, 900));
}

// The space left over is split evenly: in 800 x 600 the canvas is 450 high, so it starts at (600 -
// 450) / 2 = 75. The offsets in the global data must equal the widget's position, because the edge
// checks on pointers are worked out from them.
TEST(ScreenLayout, CanvasIsCentredAndThePainterTakesItsSize) {
    struct Case {
        QSize window;
        bool infinite;
        QRect canvas;
    } cases[] = {
        {{800, 600}, false, {0, 75, 800, 450}},
        {{1000, 450}, false, {100, 0, 800, 450}},
        {{1000, 450}, true, {0, 0, 1000, 450}},
    };
    for (const auto& c : cases) {
        ScreenRig rig(c.window, c.infinite);
        ASSERT_TRUE(rig.settled());
        EXPECT_EQ(rig.window->canvas()->geometry(), c.canvas) << c.window.width() << "x" << c.window.height();
        const auto& d = GlobalDataManager::instance();
        EXPECT_DOUBLE_EQ(d.canvasOffsetX, c.canvas.x());
        EXPECT_DOUBLE_EQ(d.canvasOffsetY, c.canvas.y());
    }
}

TEST(ScreenLayout, ResizeReFitsTheCanvasOnceTheSizeRests) {
    ScreenRig rig(QSize(800, 450));
    ASSERT_TRUE(rig.settled());
    rig.window->resize(1000, 1000);
    // The refit comes some time after the resize. Waiting for settled() alone could pass too
    // early, since it compares the painter's size with the current canvasSize, and both would
    // still be the old one. The height keeps its fraction: 1000 / (16/9) = 562.5.
    ASSERT_TRUE(testsupport::waitUntil([&] { return rig.state().canvasSize == QSizeF(1000, 562.5); }));
    ASSERT_TRUE(rig.settled());
    EXPECT_EQ(GlobalDataManager::instance().drawerWidth, 1000);
    EXPECT_DOUBLE_EQ(GlobalDataManager::instance().canvasOffsetY, (1000 - 562.5) / 2);
}

// Six arguments are needed before any is used: with none, or with five, the default user stands.
// The nickname is read from element 2, the number from element 3 and the role from element 4,
// where 0 is the owner and 1 a participant.
TEST(StartUp, CommandLineUser) {
    struct Case {
        QStringList args;
        QString number;
        QString nick;
        FRoleType role;
    } cases[] = {
        {{}, "123456789", "M", FRoleType::participant},
        {{"1", "2", "3", "4", "0"}, "123456789", "M", FRoleType::participant},
        {{"o", "s", "Ann", "42", "0", "x"}, "42", "Ann", FRoleType::owner},
        {{"o", "s", "Bo", "43", "1", "x"}, "43", "Bo", FRoleType::participant},
        // Anything but 0 or 1 makes a participant instead of an out-of-range index.
        {{"o", "s", "Cy", "44", "7", "x"}, "44", "Cy", FRoleType::participant},
        {{"o", "s", "Di", "45", "owner", "x"}, "45", "Di", FRoleType::participant},
    };
    for (const auto& c : cases) {
        ScreenRig rig(QSize(400, 300), false, c.args);
        const auto& user = GlobalDataManager::instance().currentUserInfo;
        ASSERT_TRUE(user);
        EXPECT_EQ(user, rig.state().userManager.currentUserInfo);
        EXPECT_EQ(user->veskNumber, c.number) << c.args.join(',').toStdString();
        EXPECT_EQ(user->nickName, c.nick);
        EXPECT_EQ(user->roleType, c.role);
        // One page, selected, on screen with the painter; the local dispatcher registered once.
        ASSERT_EQ(rig.state().pageManager->pages.size(), 1u);
        EXPECT_EQ(rig.state().currentPage, rig.state().pageManager->getActivePage());
        EXPECT_EQ(rig.state().currentPage->painter, rig.state().whiteboardPainter);
        EXPECT_EQ(rig.state().gestureDispatchers.size(), 1u);
    }
}

class PointerRouting : public ::testing::Test {
protected:
    // 800 x 450 is exactly 16:9, so the canvas fills the window without margins and its offsets
    // are 0.
    ScreenRig rig{QSize(800, 450)};
    // Bound to the rig's state, so it must stay declared after rig: members are initialised in the
    // order of their declaration.
    FWhiteBoardStatusState& s = rig.state();
    std::shared_ptr<screentest::RecordingGesture> tool;

    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test goes on to use a null
        // tool.
        ASSERT_TRUE(rig.settled());
        tool = rig.recordingTool();
    }
};

TEST_F(PointerRouting, DownMoveUpReachTheActiveToolOnlyWhileAToolIsActive) {
    s.isToolActive = false;
    s.onPointerDown(pointer(Kind::down, 100, 100));
    EXPECT_TRUE(tool->seen.empty());
    // The refused down must not count as a pressed pointer, or later moves would be forwarded for
    // a stroke the tool never saw begin.
    EXPECT_FALSE(s.isPointerDown);

    s.isToolActive = true;
    s.onPointerDown(pointer(Kind::down, 100, 100));
    s.onPointerMove(pointer(Kind::move, 120, 110));
    s.onPointerUp(pointer(Kind::up, 120, 110));
    ASSERT_EQ(tool->seen.size(), 3u);
    EXPECT_TRUE(tool->seen[0].withContext);  // only the down carries the build context
    EXPECT_FALSE(tool->seen[1].withContext);
    EXPECT_EQ(tool->seen[2].event.kind, Kind::up);
    EXPECT_FALSE(s.isPointerDown);
    // A move with no pointer down goes nowhere.
    s.onPointerMove(pointer(Kind::move, 130, 110));
    EXPECT_EQ(tool->seen.size(), 3u);
}

// Pressed pointers are tracked by id: lifting 16 must not clear isPointerDown while 17 is still
// down. The tool sees four events: two downs, the up of 16 and the move of 17.
TEST_F(PointerRouting, OneFingerUpLeavesTheOtherStrokeRunning) {
    s.onPointerDown(pointer(Kind::down, 100, 100, 16));
    s.onPointerDown(pointer(Kind::down, 300, 100, 17));
    s.onPointerUp(pointer(Kind::up, 100, 100, 16));
    EXPECT_TRUE(s.isPointerDown);
    s.onPointerMove(pointer(Kind::move, 310, 120, 17));
    ASSERT_EQ(tool->seen.size(), 4u);
    EXPECT_EQ(tool->seen.back().event.pointer, 17);
    EXPECT_EQ(tool->seen.back().event.kind, Kind::move);
}

TEST_F(PointerRouting, CancelEndsAsAnUpAtTheLastPosition) {
    s.onPointerDown(pointer(Kind::down, 100, 100, 16));
    s.onPointerMove(pointer(Kind::move, 150, 120, 16));
    // The cancel carries 0, 0 on purpose: passing that position on would end the stroke in the
    // corner instead of at the last move, 150, 120.
    s.onPointerCancel(pointer(Kind::cancel, 0, 0, 16));
    ASSERT_EQ(tool->seen.size(), 3u);
    EXPECT_EQ(tool->seen[2].event.kind, Kind::up);
    EXPECT_EQ(tool->seen[2].event.position, QPointF(150, 120));
    EXPECT_FALSE(s.isPointerDown);
}

// With the right edge at 800, a move to 801 is handed on as a move to 800, with its y and time
// stamp kept. The up that ends the stroke follows after a delay, so the count is still 2 right
// after the move and reaches 3 only by waiting. The real up then makes 4, so a tool has to cope
// with a second up for one stroke.
TEST_F(PointerRouting, EdgeExitOnABoundedBoardEndsTheStrokeAtTheEdge) {
    const double right = GlobalDataManager::instance().canvasOffsetX + 800;
    s.onPointerDown(pointer(Kind::down, 100, 100, 0, 5));
    s.onPointerMove(pointer(Kind::move, right + 1, 120, 0, 9));
    ASSERT_EQ(tool->seen.size(), 2u);
    EXPECT_EQ(tool->seen[1].event.kind, Kind::move);
    EXPECT_EQ(tool->seen[1].event.position, QPointF(right, 120));
    EXPECT_EQ(tool->seen[1].event.timeStamp, 9);
    // Later moves are ignored until the next down.
    s.onPointerMove(pointer(Kind::move, right - 50, 120, 0, 10));
    EXPECT_EQ(tool->seen.size(), 2u);
    ASSERT_TRUE(testsupport::waitUntil([&] { return tool->seen.size() == 3u; }));
    EXPECT_EQ(tool->seen[2].event.kind, Kind::up);
    EXPECT_EQ(tool->seen[2].event.position, QPointF(right, 120));
    // The real up still arrives.
    s.onPointerUp(pointer(Kind::up, right + 30, 120, 0, 11));
    EXPECT_EQ(tool->seen.size(), 4u);
}

TEST_F(PointerRouting, ANewStrokeIsNotEndedByAnOldEdgeExit) {
    const double right = GlobalDataManager::instance().canvasOffsetX + 800;
    s.onPointerDown(pointer(Kind::down, 100, 100));
    s.onPointerMove(pointer(Kind::move, right + 5, 100));
    s.onPointerDown(pointer(Kind::down, 200, 200));  // within the 100 ms
    // Counted after the second down, so that anything added during the wait can only come from the
    // first stroke's pending end.
    const std::size_t before = tool->seen.size();
    // Runs the event loop well past the 100 ms, so a delayed up that was still pending would have
    // arrived.
    QTest::qWait(180);
    EXPECT_EQ(tool->seen.size(), before);
    EXPECT_TRUE(s.isPointerDown);
}

TEST_F(PointerRouting, InfiniteBoardHasNoEdgeExit) {
    // Set after the window was laid out as bounded: the canvas is still 800 wide, yet x = 5000
    // passes unchanged, so the edge rule depends on this flag when the event comes and not on the
    // canvas size alone.
    GlobalDataManager::instance().isInfinity = true;
    s.onPointerDown(pointer(Kind::down, 100, 100));
    s.onPointerMove(pointer(Kind::move, 5000, 100));
    ASSERT_EQ(tool->seen.size(), 2u);
    EXPECT_EQ(tool->seen[1].event.position, QPointF(5000, 100));
    EXPECT_TRUE(s.isPointerDown);
}

TEST_F(PointerRouting, TextToolDownTellsTheHost) {
    std::vector<QString> methods;
    // Keeps the method names only; the test is about which call is made and that one down makes
    // exactly one.
    s.hostCallback = [&](const QString& m, const ordered_json&) { methods.push_back(m); };
    s.userManager.setDispatcherUserInfo(rig.window->canvas(), s.selectedGraphicController.get());
    s.localDispatcher()->attachPage(s.currentPage);
    ASSERT_TRUE(s.localDispatcher()->setActiveGesture(13));
    s.onPointerDown(pointer(Kind::down, 100, 100));
    ASSERT_EQ(methods.size(), 1u);
    EXPECT_EQ(methods[0], "textInputCallback");
}

TEST_F(PointerRouting, RealMouseEventsOnTheCanvasArriveInWindowCoordinates) {
    auto* canvas = rig.window->canvas();
    const QPoint at(40, 30);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(canvas, at + QPoint(20, 5));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at + QPoint(20, 5));
    // How many moves lie between is left open; only the first event, the down, and the last, the
    // up, are fixed.
    ASSERT_GE(tool->seen.size(), 2u);
    EXPECT_EQ(tool->seen.front().event.kind, Kind::down);
    EXPECT_EQ(tool->seen.front().event.position, QPointF(at + canvas->pos()));
    EXPECT_EQ(tool->seen.back().event.kind, Kind::up);
}

// A valid size is stored in all three cases, but the existing graphics are refitted only for role
// 1 on an infinite board. An owner (role 0) or a bounded board takes the numbers and nothing more.
TEST(WhiteboardSize, APeersSizeIsTakenAndRefitsOnlyAParticipantOnAnInfiniteBoard) {
    struct Case {
        bool infinite;
        QStringList args;  // role in element 4
        bool refits;
    } cases[] = {
        {true, {"o", "s", "n", "1", "1", "x"}, true},
        {true, {"o", "s", "n", "1", "0", "x"}, false},
        {false, {"o", "s", "n", "1", "1", "x"}, false},
    };
    for (const auto& c : cases) {
        ScreenRig rig(QSize(640, 360), c.infinite, c.args);
        ASSERT_TRUE(rig.settled());
        // Created once the rig has settled, so that messages from start-up are not mistaken for
        // the refit looked for below.
        testsupport::LogCapture log;
        rig.state().setupScreenRadio(1280, 720);
        EXPECT_EQ(GlobalDataManager::instance().boardWidth, 1280);
        EXPECT_DOUBLE_EQ(rig.state().boardAspectRatio, 1280.0 / 720.0);
        // The log line is the test's only sign of a refit, so its wording here and in
        // setupScreenRadio has to change together.
        EXPECT_EQ(log.contains("setupScreenRadio allTransformBySizeChange"), c.refits);
        // Sizes that would divide by zero, and absurd ones, are ignored whoever calls.
        log.clear();
        // The first element spells out std::pair because the list's type is deduced from it; the
        // bare braces after it could not supply one.
        for (const auto& [w, h] : {std::pair{0, 720}, {1280, -1}, {100001, 720}, {1280, INT_MAX}, {INT_MIN, 5}}) {
            rig.state().setupScreenRadio(w, h);
        }
        // A refused size leaves width, height and ratio together at 1280 x 720, even when just one
        // of its two numbers is bad.
        EXPECT_DOUBLE_EQ(rig.state().boardAspectRatio, 1280.0 / 720.0);
        EXPECT_EQ(GlobalDataManager::instance().boardWidth, 1280);
        EXPECT_EQ(GlobalDataManager::instance().boardHeight, 720);
        EXPECT_FALSE(log.contains("setupScreenRadio allTransformBySizeChange"));
        // 100000 is the largest side accepted, where 100001 above was refused, and 1 is enough for
        // the other side.
        rig.state().setupScreenRadio(100000, 1);
        EXPECT_EQ(GlobalDataManager::instance().boardWidth, 100000);
    }
}

// The numbers agree with 20 bytes per pixel: 1280 MiB then holds 67,108,864 pixels. 20000 x 10000
// has 200,000,000, so both sides are scaled by sqrt(67108864 / 200000000), about 0.5793, and
// rounded down to 11585 x 5792. Rounding up could pass the budget again.
TEST(WhiteboardSize, AWindowTooLargeForTheLayersMemoryGetsASmallerCanvasOfItsShape) {
    ScreenRig rig(QSize(640, 360), true, {"o", "s", "n", "1", "0", "x"});
    ASSERT_TRUE(rig.settled());
    testsupport::LogCapture log;
    // A size within the budget comes back unchanged and logs nothing.
    EXPECT_EQ(rig.state().withinMemoryBudget(QSizeF(1920, 1080)), QSizeF(1920, 1080));
    EXPECT_FALSE(log.contains("memory budget"));
    const QSizeF shrunk = rig.state().withinMemoryBudget(QSizeF(20000, 10000));
    EXPECT_EQ(shrunk, QSizeF(11585, 5792));
    EXPECT_TRUE(log.contains("would pass the layers' memory budget of 1280 MiB, shrunk to 11585 x 5792"));
}

TEST(WhiteboardSize, TheOwnerOfAnInfiniteBoardSendsItsCanvasSizeAfterAResize) {
    ScreenRig rig(QSize(640, 360), true, {"o", "s", "n", "1", "0", "x"});
    ASSERT_TRUE(rig.settled());
    std::vector<QSize> sent;
    // Installed after the rig has settled, so the list holds what the resize causes and not the
    // size from start-up.
    rig.state().canvasSizeSender = [&](int w, int h) { sent.emplace_back(w, h); };
    rig.window->resize(1000, 600);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sent.empty(); }));
    // The last report is the one that counts; the test does not demand that it was the only one.
    EXPECT_EQ(sent.back(), QSize(1000, 600));
    EXPECT_EQ(rig.state().canvasSize, QSizeF(1000, 600));
}

TEST_F(PointerRouting, TwoFingersOnTheCanvasAreTwoPointersAndNoMouseEvents) {
    auto* canvas = rig.window->canvas();
    // Static, so the device is created once per process and used again if the test is repeated.
    static QPointingDevice* touchscreen = QTest::createTouchDevice();
    // Each statement is one touch frame: the temporary sequence sends its points when it is
    // destroyed at the end of the line.
    QTest::touchEvent(canvas, touchscreen).press(0, QPoint(50, 50)).press(1, QPoint(200, 50));
    QTest::touchEvent(canvas, touchscreen).move(0, QPoint(60, 55)).move(1, QPoint(210, 60));
    // Finger 1 is listed as stationary to keep it pressed while finger 0 lifts. It yields no event
    // for that frame, which is why the second pointer ends with two moves and not three.
    QTest::touchEvent(canvas, touchscreen).release(0, QPoint(60, 55)).stationary(1);
    QTest::touchEvent(canvas, touchscreen).move(1, QPoint(220, 70));
    QTest::touchEvent(canvas, touchscreen).release(1, QPoint(220, 70));
    // Lets any queued mouse events made from the touches arrive before the pointers are counted.
    QCoreApplication::processEvents();
    std::map<int, std::vector<Kind>> byPointer;
    for (const auto& seen : tool->seen) {
        byPointer[seen.event.pointer].push_back(seen.event.kind);
        EXPECT_EQ(seen.event.device, PointerEvent::Device::touch);
    }
    ASSERT_EQ(byPointer.size(), 2u);  // no mouse pointer made up from the touches
    // The map is ordered by pointer id, so the test needs no particular ids, only that finger 0
    // has the lower one.
    const auto first = byPointer.begin()->second;
    const auto second = std::next(byPointer.begin())->second;
    EXPECT_EQ(first, (std::vector<Kind>{Kind::down, Kind::move, Kind::up}));
    EXPECT_EQ(second, (std::vector<Kind>{Kind::down, Kind::move, Kind::move, Kind::up}));
}
