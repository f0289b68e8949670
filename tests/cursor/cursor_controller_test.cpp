/*
 * Drives one CursorController with JSON cursor records and checks where the dot lands, when it
 * glides and what it ignores. The fixture gives the shared GlobalDataManager a 1000 x 1000 canvas,
 * so a fraction of 0.1 in a record means 100 px. Records enter through addData, and a glide then
 * moves only as the test advances the manual timers. Records therefore come first, then advance,
 * then the position checks.
 */
#include "ui/cursor_indicator/cursor_controller.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>
#include <string>
#include <vector>

#include "manual_timer_source.h"
#include "model/f_global_data_manager.h"
#include "support/test_support.h"

namespace {

// Builds one record in the text form that addData parses. The position is in fractions of the
// canvas, and ts is an integer, so it is dumped without a decimal point; the controller refuses a
// timestamp such as 20.0. The defaults describe an active key point, the kind that starts glides.
std::string record(const char* type, double x, double y, qint64 ts, bool active = true, bool key = true) {
    ordered_json j;
    j["type"] = type;
    j["position"] = {{"x", x}, {"y", y}};
    j["timestamp"] = ts;
    j["is_active"] = active;
    j["is_key_point"] = key;
    return j.dump();
}

// The peer's dot on a 1000 x 1000 canvas, on a manual clock.
class CursorControllerTest : public ::testing::Test {
protected:
    // The peer member is already constructed when this runs, so the canvas size is set before it
    // listens and before a record needs it for scaling.
    void SetUp() override {
        GlobalDataManager::resetForTest();
        GlobalDataManager::instance().drawerWidth = 1000;
        GlobalDataManager::instance().drawerHeight = 1000;
        peer.startListening();
    }
    void TearDown() override { GlobalDataManager::resetForTest(); }

    // Declared before peer, which is constructed from it, so that it is also destroyed after peer.
    ManualTimerSource timers;
    CursorController peer{timers};
};

// A glide has about one intermediate point per 10 px, held between 3 and 10, plus the end point.
// The period is the travel time at 300 px/s divided by that total: 44 px takes 146.7 ms over 5
// points, which rounds to 29 ms, and 200 px takes 666.7 ms over 11 points, which rounds to 61 ms.
TEST_F(CursorControllerTest, GlideStepsByDistance) {
    struct Case {
        double distancePx;
        std::size_t intermediate;
        int periodMs;  // at the default 300 px/s
    };
    const Case cases[] = {{5, 3, 4}, {30, 3, 25}, {44, 4, 29}, {200, 10, 61}};
    qint64 ts = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distancePx);
        // Without a last key point the next key record places the dot at once, so each case
        // measures its distance from (100, 100) and not from the end of the previous case.
        peer.lastKeyPoint.reset();
        peer.addData(record("Move", 0.1, 0.1, ts++));
        peer.addData(record("Move", 0.1 + c.distancePx / 1000.0, 0.1, ts++));
        EXPECT_EQ(peer.glidePoints.size(), c.intermediate + 1);
        EXPECT_EQ(peer.glidePeriodMs(), c.periodMs);
        EXPECT_NEAR(peer.glidePoints.back().x(), 100 + c.distancePx, 1e-9);
    }
}

TEST_F(CursorControllerTest, TheDotGlidesInEqualStepsAndStops) {
    // This Enter is not a key point, so it shows the dot without becoming the start of a glide.
    peer.addData(record("Enter", 0, 0, 10, true, false));
    EXPECT_TRUE(peer.visible());
    peer.addData(record("Move", 0.1, 0.1, 20));
    EXPECT_EQ(peer.position(), QPointF(100, 100)) << "the first key point is shown at once";
    peer.addData(record("Move", 0.13, 0.1, 30));  // 30 px: 3 steps + the end, 25 ms apart
    EXPECT_EQ(peer.position(), QPointF(100, 100)) << "the dot stays until the glide moves it";
    std::vector<double> xs;
    // Four ticks of 7.5 px cover the 30 px; the fifth shows that the dot rests at the end and that
    // the glide has released its timer.
    for (int i = 0; i < 5; ++i) {
        timers.advance(25);
        xs.push_back(peer.position().x());
    }
    EXPECT_NEAR(xs[0], 107.5, 1e-9);
    EXPECT_NEAR(xs[1], 115.0, 1e-9);
    EXPECT_NEAR(xs[2], 122.5, 1e-9);
    EXPECT_NEAR(xs[3], 130.0, 1e-9);
    EXPECT_NEAR(xs[4], 130.0, 1e-9);
    EXPECT_FALSE(peer.isGliding());
    EXPECT_EQ(timers.liveTimers(), 0);
}

TEST_F(CursorControllerTest, ExitHidesAtOnceAndStopsTheGlide) {
    peer.addData(record("Move", 0.1, 0.1, 20));
    peer.addData(record("Move", 0.3, 0.1, 30));
    // The 200 px glide ticks every 61 ms, so after 30 ms it is running but has not yet moved the
    // dot from (100, 100).
    timers.advance(30);
    ASSERT_TRUE(peer.isGliding());
    const QPointF where = peer.position();
    peer.addData(record("Exit", 0.3, 0.1, 40, false, false));
    EXPECT_FALSE(peer.visible());
    EXPECT_FALSE(peer.isGliding());
    EXPECT_TRUE(peer.glidePoints.empty());
    // Long enough for the whole glide, so a timer that survived the Exit would show up as a
    // changed position.
    timers.advance(1000);
    EXPECT_EQ(peer.position(), where);
    // The next visit shows the dot where it was left.
    peer.addData(record("Enter", 0.9, 0.9, 50, true, false));
    EXPECT_TRUE(peer.visible());
    EXPECT_EQ(peer.position(), where);
}

TEST_F(CursorControllerTest, PeerValuesAreCheckedBeforeUse) {
    testsupport::LogCapture log;
    peer.addData(record("Move", 0.2, 0.2, 10));
    const QPointF start = peer.position();
    const std::vector<std::string> refused = {
        "not json",
        R"({"type":"Move","position":{"x":1e999,"y":0.5},"timestamp":20,"is_active":true,"is_key_point":true})",
        R"({"type":"Move","position":{"x":0.5,"y":0.5},"timestamp":20.5,"is_active":true,"is_key_point":true})",
        R"({"type":"Move","position":{"x":0.5,"y":0.5},"timestamp":20.0,"is_active":true,"is_key_point":true})",
        R"({"type":"Move","position":{"x":"0.5","y":0.5},"timestamp":20,"is_active":true,"is_key_point":true})",
        R"({"type":"Move","position":[0.5,0.5],"timestamp":20,"is_active":true,"is_key_point":true})",
        R"({"position":{"x":0.5,"y":0.5},"timestamp":20,"is_active":true})",
        // Nested 100,000 deep with a key after it: copying it would overflow the stack.
        R"({"type":"Move","position":{"x":0.5,"y":0.5,"z":)" + std::string(100000, '[') + std::string(100000, ']') +
            R"(,"w":1},"timestamp":20,"is_active":true,"is_key_point":true})",
    };
    // An accepted key record would start a glide from (200, 200) and leave the position unchanged
    // until the first tick. The isGliding check is therefore the one that notices a record that
    // slipped through.
    for (const auto& text : refused) {
        SCOPED_TRACE(text);
        peer.addData(text);
        EXPECT_EQ(peer.position(), start);
        EXPECT_FALSE(peer.isGliding());
    }
    EXPECT_TRUE(log.contains("Error parsing JSON: "));
    EXPECT_TRUE(log.contains("Error parsing JSON: record refused: nesting deeper than 64 levels"));
    // Out-of-range fractions are clamped onto the canvas.
    peer.lastKeyPoint.reset();
    peer.addData(std::string(
        R"({"type":"Move","position":{"x":-3,"y":7},"timestamp":30,"is_active":true,"is_key_point":true})"));
    EXPECT_EQ(peer.position(), QPointF(0, 1000));
}

TEST_F(CursorControllerTest, NonKeyMovesJumpOnlyWhileNoGlideRuns) {
    peer.addData(record("Move", 0.5, 0.5, 10, true, false));
    EXPECT_EQ(peer.position(), QPointF(500, 500));
    // A non-key move leaves no start point behind, so the key move that follows jumps to (100,
    // 100) and only the one after it glides.
    EXPECT_FALSE(peer.lastKeyPoint.has_value());
    peer.addData(record("Move", 0.1, 0.1, 20));
    peer.addData(record("Move", 0.2, 0.1, 30));
    ASSERT_TRUE(peer.isGliding());
    peer.addData(record("Move", 0.9, 0.9, 40, true, false));
    EXPECT_NE(peer.position(), QPointF(900, 900));
}

TEST_F(CursorControllerTest, SpeedFollowsTheTimeStamps) {
    // A key point's own speed is 0 (it is its own last key point), so glides keep 300 px/s.
    peer.addData(record("Move", 0.1, 0.1, 1000));
    peer.addData(record("Move", 0.2, 0.1, 1100));
    EXPECT_EQ(peer.lastSpeed, 0.0);
    // A non-key move 100 px from the last key point 0.5 s later: 200 px/s.
    peer.addData(record("Move", 0.3, 0.1, 1600, true, false));
    EXPECT_NEAR(peer.lastSpeed, 200.0, 1e-9);
}

// The controller keeps the position as a fraction: 0.25 of the new width 800 and 0.5 of the new
// height 400 both give 200.
TEST_F(CursorControllerTest, ResizeRescalesTheLastPosition) {
    peer.addData(record("Move", 0.25, 0.5, 10));
    peer.updateCursorPosition(800, 400);
    EXPECT_EQ(peer.position(), QPointF(200, 200));
}

// Disposing in the middle of a glide must freeze the dot: neither elapsed time nor a later record
// may move it or emit positionChanged.
TEST_F(CursorControllerTest, DisposeStopsEverything) {
    QSignalSpy moved(&peer, &CursorController::positionChanged);
    peer.addData(record("Move", 0.1, 0.1, 10));
    peer.addData(record("Move", 0.5, 0.1, 20));
    const int before = moved.count();
    const QPointF where = peer.position();
    peer.dispose();
    timers.advance(2000);
    peer.addData(record("Move", 0.9, 0.9, 30));
    EXPECT_EQ(peer.position(), where);
    EXPECT_EQ(moved.count(), before);
    EXPECT_EQ(timers.liveTimers(), 0);
}

}  // namespace
