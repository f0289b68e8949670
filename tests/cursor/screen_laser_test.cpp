/*
 * Runs the laser, the tool cursors and the alert banner through a complete screen rig instead of
 * isolated controllers. Mouse events are sent to the canvas widget, pass through the screen state,
 * and come out as JSON records, a cursor shape on the canvas and a dot in the indicator widget.
 * The peer test goes the other way, from JSON to a dot. A last test without the fixture switches
 * laser mode by host commands.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <string>
#include <vector>

#include "platform/json_qstring.h"
#include "ui/alert_banner.h"
#include "ui/cursor_indicator/cursor_indicator.h"
#include "ui/cursor_indicator/cursor_registry.h"
#include "ui/cursor_indicator/custom_cursor_manager.h"
#include "ui/screen_test_support.h"

namespace {

// The laser and the tool cursors through a real screen window and its canvas widget.
class ScreenLaserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tool cursors must be registered before a test picks the pen, whose cursor is
        // expected to be a bitmap.
        CustomCursorManager::registerToolCursors();
        state().laserSender = [this](const std::string& json) { sent.push_back(ordered_json::parse(json)); };
    }
    // The registry is a singleton, so its cursors would otherwise leak into the next test.
    void TearDown() override { CursorRegistry::instance().resetForTest(); }

    FWhiteBoardStatusState& state() { return rig.state(); }
    QWidget* canvas() { return state().canvasWidget(); }

    // Builds the event by hand and delivers it with sendEvent, which returns after the widget has
    // handled it, so callers can assert straight away. Enter needs its own event class; any other
    // type is sent as a move with no button pressed.
    void hover(QEvent::Type type, QPointF canvasPoint) {
        if (type == QEvent::Enter) {
            QEnterEvent e(canvasPoint, canvasPoint, canvas()->mapToGlobal(canvasPoint));
            QCoreApplication::sendEvent(canvas(), &e);
            return;
        }
        QMouseEvent e(QEvent::MouseMove, canvasPoint, canvas()->mapToGlobal(canvasPoint), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &e);
    }

    screentest::ScreenRig rig{QSize(800, 500)};
    std::vector<ordered_json> sent;
};

TEST_F(ScreenLaserTest, HoverInLaserModeSendsSamplesAndShowsTheDot) {
    state().enableCustomCursor();
    EXPECT_FALSE(state().isToolActive);
    // The dot is placed in the coordinates of the canvas's parent, so the canvas position is added
    // to the hover point when comparing.
    const QPointF origin = canvas()->pos();
    hover(QEvent::Enter, {100, 100});
    hover(QEvent::MouseMove, {120, 100});
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["type"], "Enter");
    EXPECT_EQ(sent[1]["type"], "Move");
    EXPECT_EQ(canvas()->cursor().shape(), Qt::BlankCursor);
    const auto dot = state().cursorIndicatorWidget()->currentDotRect();
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->center(), origin + QPointF(120, 100));

    // Choosing a tool leaves laser mode: the peers hear "Exit", the canvas shows the tool's cursor.
    ASSERT_TRUE(state().toolCursorSetter);
    state().toolCursorSetter("pen");
    EXPECT_EQ(sent.back()["type"], "Exit");
    EXPECT_EQ(canvas()->cursor().shape(), Qt::BitmapCursor);
    // The indicator reports no dot at all, not an empty rectangle.
    EXPECT_FALSE(state().cursorIndicatorWidget()->currentDotRect());
    const auto count = sent.size();
    hover(QEvent::MouseMove, {200, 100});
    EXPECT_EQ(sent.size(), count) << "outside laser mode the mouse region sends nothing";
}

TEST_F(ScreenLaserTest, APeersLaserShowsOverTheCanvas) {
    const auto& g = GlobalDataManager::instance();
    // Laser mode is off on this side: a peer's dot does not depend on it. The fractions are turned
    // back into pixels as offset + 0.5 * size, the reverse of what the sender does.
    state().cursorController.addData(std::string(
        R"({"type":"Move","position":{"x":0.5,"y":0.5},"timestamp":1,"is_active":true,"is_key_point":true})"));
    const auto dot = state().cursorIndicatorWidget()->currentDotRect();
    ASSERT_TRUE(dot);
    EXPECT_NEAR(dot->center().x(), g.canvasOffsetX + g.drawerWidth / 2.0, 1e-6);
    EXPECT_NEAR(dot->center().y(), g.canvasOffsetY + g.drawerHeight / 2.0, 1e-6);
}

// The first click comes before this test sets a dismisser, and the banner hides all the same.
// After one is set, a click calls it once. The same banner widget serves both messages, so the
// pointer stays usable.
TEST_F(ScreenLaserTest, BannerShowsAndItsCloseButtonHidesIt) {
    state().showAlertBanner(AlertMessage::warning(QStringLiteral("对方 App 版本过低")));
    AlertBanner* banner = state().alertBannerWidget();
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->isHidden());
    EXPECT_LE(banner->width(), rig.window->width());
    banner->closeButton()->click();
    EXPECT_TRUE(banner->isHidden());
    int dismissed = 0;
    state().alertDismisser = [&] { ++dismissed; };
    state().showAlertBanner(AlertMessage::warning(QStringLiteral("x")));
    banner->closeButton()->click();
    EXPECT_EQ(dismissed, 1);
}

}  // namespace

namespace {

// The host's tool commands reach the cursors through the toolbar bridge.
TEST(ScreenLaserCommands, LaserPenAndMouseCommandsSwitchLaserMode) {
    screentest::ScreenRig rig{QSize(800, 500)};
    auto& state = rig.state();
    // The command alone must both enter laser mode and switch the drawing tool off, so that
    // strokes and laser do not mix.
    state.onHostCommand(QStringLiteral("tool_laserpen"), QString());
    EXPECT_TRUE(state.cursorState.isLaserMode);
    EXPECT_FALSE(state.isToolActive);
    state.onHostCommand(QStringLiteral("tool_mouse"), QString());
    EXPECT_FALSE(state.cursorState.isLaserMode);
}

}  // namespace
