/*
 * Feeds mouse events into one screen's cursor state and checks what goes out to the peers, what
 * the local dot shows and which cursor is set. Moves are thinned by distance, and a timer on the
 * manual clock sends the final resting point. The tests switch laser mode on before moving the
 * mouse, because outside it movements are ignored. Sent records are parsed back from their JSON
 * text, so the assertions see what a peer would receive.
 */
#include "ui/cursor_indicator/screen_cursor_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manual_timer_source.h"
#include "model/f_global_data_manager.h"
#include "platform/json_qstring.h"
#include "ui/cursor_indicator/cursor_controller.h"
#include "ui/cursor_indicator/local_cursor_controller.h"

namespace {

// A screen's cursor state on a manual clock, with the laser records it sends.
class ScreenCursorStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalDataManager::resetForTest();
        auto& g = GlobalDataManager::instance();
        g.drawerWidth = 1000;
        g.drawerHeight = 500;
        g.canvasOffsetX = 100;
        g.canvasOffsetY = 50;
        // The three callbacks stand in for the screen: one collects records, one mirrors the tool
        // flag, one counts rebuilds. With this canvas of 1000 by 500 at (100, 50), window x = 200
        // is sent as 0.1.
        state.laserSink = [this](const std::string& text) { sent.push_back(ordered_json::parse(text)); };
        state.setToolActive = [this](bool active) { toolActive = active; };
        state.rebuild = [this] { ++rebuilds; };
        toolActive = true;
    }
    void TearDown() override { GlobalDataManager::resetForTest(); }

    [[nodiscard]] std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto& r : sent)
            out.push_back(r["type"].get<std::string>() + "@" + r["position"]["x"].dump());
        return out;
    }

    // Declared first because the peer controller and the state both hold on to this source;
    // members are destroyed in reverse order, so it outlives them.
    ManualTimerSource timers;
    LocalCursorController local;
    CursorController peer{timers};
    ScreenCursorState state{local, peer, timers};
    std::vector<ordered_json> sent;
    bool toolActive = false;
    int rebuilds = 0;
};

// The Enter at 200 does not count as the last sent move, so 203 goes out although it is 3 px away.
// After that 206 and 209 are held back, 212 is sent, then 221, and 224 is left for the settle
// timer.
TEST_F(ScreenCursorStateTest, MovesGoOutEveryEightPixelsAndTheLastOneWhenTheMouseSettles) {
    state.enableCustomCursor();
    EXPECT_FALSE(toolActive);
    state._handleCursorMovement({200, 100}, "Enter");
    // 3 px steps: the first move goes out, then every third (9 px >= 8 px from the last sent).
    for (int i = 1; i <= 8; ++i) {
        state._handleCursorMovement({200.0 + 3 * i, 100}, "Move");
        timers.advance(10);
    }
    EXPECT_EQ(kinds(), (std::vector<std::string>{"Enter@0.1", "Move@0.103", "Move@0.112", "Move@0.121"}));
    // The loop already advanced 10 ms after the last move, so 89 more makes 99 ms and the next one
    // reaches 100.
    timers.advance(89);
    EXPECT_EQ(sent.size(), 4u) << "the settle sample waits 100 ms after the last move";
    timers.advance(1);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent.back()["position"]["x"].get<double>(), 0.124);  // (224 - 100) / 1000
    EXPECT_TRUE(sent.back()["is_key_point"].get<bool>());
    // The settle sample is sent once and does not repeat while the mouse rests.
    timers.advance(1000);
    EXPECT_EQ(sent.size(), 5u);
}

// The move at 220 was sent at once, so a settle sample would repeat the same point.
TEST_F(ScreenCursorStateTest, NoSettleSampleWhenTheLastMoveWasSent) {
    state.enableCustomCursor();
    state._handleCursorMovement({200, 100}, "Enter");
    state._handleCursorMovement({220, 100}, "Move");
    timers.advance(500);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"Enter@0.1", "Move@0.12"}));
}

TEST_F(ScreenCursorStateTest, RecordHoldsTheKeysInOrderWithTheClockTime) {
    state.enableCustomCursor();
    state._handleCursorMovement({600, 300}, "Enter");
    ASSERT_EQ(sent.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : sent[0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "position", "timestamp", "is_active", "is_key_point"}));
    // The manual clock stands still between sending and checking, which is why exact equality
    // holds.
    EXPECT_EQ(sent[0]["timestamp"].get<qint64>(), WbClock::nowMs());
    EXPECT_TRUE(sent[0]["is_active"].get<bool>());
    // An Enter is not a key point, unlike the settle sample.
    EXPECT_FALSE(sent[0]["is_key_point"].get<bool>());
}

TEST_F(ScreenCursorStateTest, ExitClearsTheDotAndRestoresTheArrow) {
    state.enableCustomCursor();
    state._handleCursorMovement({300, 100}, "Enter");
    EXPECT_TRUE(state.isLocalLaserVisible);
    EXPECT_EQ(state.currentCursor.shape(), Qt::BlankCursor);
    EXPECT_EQ(local.position(), QPointF(300, 100));
    // This move fills lastSentLaserPosition, so the check after the exit proves that it was
    // cleared.
    state._handleCursorMovement({300, 100}, "Move");
    state._handleCursorMovement({1200, 100}, "Exit");
    EXPECT_FALSE(state.isLocalLaserVisible);
    EXPECT_EQ(local.position(), QPointF(0, 0));
    EXPECT_EQ(state.currentCursor.shape(), Qt::ArrowCursor);
    EXPECT_FALSE(state.lastSentLaserPosition.has_value());
    EXPECT_EQ(sent.back()["type"], "Exit");
    EXPECT_FALSE(sent.back()["is_active"].get<bool>());
    // (1200 - 100) / 1000 = 1.1, clamped to 1.
    EXPECT_EQ(sent.back()["position"]["x"].get<double>(), 1.0) << "beyond the right edge is sent as 1";
}

// The held-back move at 206 leaves a settle timer running. Disabling must cancel it, or a Move
// would follow the Exit and the peers would show the dot again.
TEST_F(ScreenCursorStateTest, LeavingLaserModeTellsThePeersAndCancelsTheSettleSample) {
    state.enableCustomCursor();
    state._handleCursorMovement({200, 100}, "Enter");
    state._handleCursorMovement({203, 100}, "Move");
    state._handleCursorMovement({206, 100}, "Move");  // not sent: 3 px from the last
    state.disableCustomCursor();
    EXPECT_EQ(sent.back()["type"], "Exit");
    EXPECT_FALSE(state.isLaserMode);
    EXPECT_FALSE(state.isLocalLaserVisible);
    EXPECT_EQ(local.position(), QPointF(0, 0));
    const auto count = sent.size();
    timers.advance(1000);
    EXPECT_EQ(sent.size(), count) << "no move after the laser left";
    EXPECT_EQ(timers.liveTimers(), 0);
    // Outside laser mode the mouse region sends nothing.
    state._handleCursorMovement({300, 100}, "Move");
    EXPECT_EQ(sent.size(), count);
}

// The peers already heard Exit when the mouse left, so disabling must not send a second one.
TEST_F(ScreenCursorStateTest, LeavingLaserModeAfterExitSendsNothingMore) {
    state.enableCustomCursor();
    state._handleCursorMovement({200, 100}, "Enter");
    state._handleCursorMovement({200, 100}, "Exit");
    const auto count = sent.size();
    state.disableCustomCursor();
    EXPECT_EQ(sent.size(), count);
}

TEST_F(ScreenCursorStateTest, WithoutASessionTheDotStillShows) {
    // An empty sink means no session. Advancing 200 ms also runs the settle timer, which has to
    // cope with the empty sink as well.
    state.laserSink = nullptr;
    state.enableCustomCursor();
    state._handleCursorMovement({200, 100}, "Enter");
    state._handleCursorMovement({240, 100}, "Move");
    timers.advance(200);
    EXPECT_TRUE(state.isLocalLaserVisible);
    EXPECT_EQ(local.position(), QPointF(240, 100));
    EXPECT_TRUE(sent.empty());
}

TEST_F(ScreenCursorStateTest, ToolCursorsAndLaserMode) {
    const QCursor pen(Qt::CrossCursor);
    state._updateCursorByDiy(pen);
    EXPECT_TRUE(state.isCustomCursorShown);
    EXPECT_EQ(state.currentCursor.shape(), Qt::CrossCursor);
    // A system cursor is taken only in laser mode.
    state._updateCursor(QCursor(Qt::BlankCursor));
    EXPECT_EQ(state.currentCursor.shape(), Qt::CrossCursor);

    peer.setVisible(true);
    state.enableCustomCursor();
    EXPECT_TRUE(state.isLaserMode);
    EXPECT_FALSE(state.isCustomCursorShown);
    EXPECT_FALSE(peer.visible()) << "entering laser mode hides the peer's dot";

    state._updateCursorByDiy(pen);
    // The pen cursor was set again inside laser mode, so leaving has something to undo: the arrow
    // returns, the custom flag falls and exactly one rebuild is asked for.
    const int before = rebuilds;
    state.disableCustomCursor();
    EXPECT_EQ(state.currentCursor.shape(), Qt::ArrowCursor);
    EXPECT_FALSE(state.isCustomCursorShown);
    EXPECT_EQ(rebuilds, before + 1);
}

}  // namespace
