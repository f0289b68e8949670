/*
 * Checks where the indicator puts its dot and that it really paints there. The first test calls
 * the static dotRect with explicit flags and positions, while the scale and offset come from the
 * shared GlobalDataManager. The second wires the local and peer controllers through
 * ScreenCursorState into a widget and renders it to an image.
 */
#include "ui/cursor_indicator/cursor_indicator.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "manual_timer_source.h"
#include "model/f_global_data_manager.h"
#include "ui/cursor_indicator/cursor_controller.h"
#include "ui/cursor_indicator/local_cursor_controller.h"
#include "ui/cursor_indicator/screen_cursor_state.h"

namespace {

TEST(CursorIndicatorTest, DotPlacement) {
    GlobalDataManager::resetForTest();
    auto& g = GlobalDataManager::instance();
    g.drawerWidth = 1920;  // wider than 16:9 of the board: s = 540 / 2160 = 0.25
    g.drawerHeight = 540;
    g.boardWidth = 3840;
    g.boardHeight = 2160;
    g.canvasOffsetX = 100;
    g.canvasOffsetY = 10;
    using R = std::optional<QRectF>;
    // The local dot is 64 px, centred on the mouse, with neither board scale nor canvas offset
    // applied: 200 - 32 = 168 and 300 - 32 = 268.
    EXPECT_EQ(CursorIndicator::dotRect(true, true, {200, 300}, false, {}), R(QRectF(168, 268, 64, 64)));
    EXPECT_EQ(CursorIndicator::dotRect(true, false, {200, 300}, true, {}), std::nullopt);
    EXPECT_EQ(CursorIndicator::dotRect(true, true, {0, 0}, true, {}), std::nullopt);
    EXPECT_EQ(CursorIndicator::dotRect(false, true, {200, 300}, false, {50, 50}), std::nullopt);
    // The peer dot is scaled and shifted: 64 * 0.25 = 16 px, centred on (50 + 100, 50 + 10), so
    // its corner is (142, 52).
    EXPECT_EQ(CursorIndicator::dotRect(false, false, {}, true, {50, 50}), R(QRectF(142, 52, 16, 16)));
    g.drawerWidth = 960;  // narrower: s = 960 / 3840 = 0.25 as well
    EXPECT_EQ(CursorIndicator::dotRect(false, false, {}, true, {50, 50}), R(QRectF(142, 52, 16, 16)));
    GlobalDataManager::resetForTest();
}

TEST(CursorIndicatorTest, PaintsTheLaserPictureUnderTheMouse) {
    GlobalDataManager::resetForTest();
    ManualTimerSource timers;
    LocalCursorController local;
    CursorController peer(timers);
    ScreenCursorState state(local, peer, timers);
    QWidget window;
    window.resize(400, 300);
    // Declared after its parent window, so it is destroyed first and the window does not delete a
    // stack object.
    CursorIndicator indicator(state, local, peer, &window);
    indicator.resize(400, 300);
    state.enableCustomCursor();
    state._handleCursorMovement({200, 150}, "Enter");
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the alpha checks need this fill.
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the widget background, so pixels outside the dot, which spans
    // x from 168 to 232, stay transparent.
    indicator.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_GT(qAlpha(image.pixel(200, 150)), 200);
    EXPECT_EQ(qAlpha(image.pixel(100, 150)), 0);
    EXPECT_TRUE(indicator.testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
