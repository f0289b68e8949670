/*
 * Follows a tool cursor from display query to registered QCursor: the helper picks a normal or
 * 2.0x picture path, the manager decodes the picture, and the registry keeps the cursor under its
 * tool key. The registry and the display query are shared by the whole process, so the fixture
 * clears the registry around each test and removes the query afterwards. Failures along the way
 * end in a normal-resolution path or a system cursor.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <stdexcept>

#include "support/test_support.h"
#include "ui/cursor_indicator/cursor_registry.h"
#include "ui/cursor_indicator/custom_cursor_manager.h"
#include "ui/cursor_indicator/final_resolution_helper.h"
#include "ui/cursor_indicator/hot_spot_position.h"

namespace {

class CursorRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override { CursorRegistry::instance().resetForTest(); }
    void TearDown() override {
        CursorRegistry::instance().resetForTest();
        FinalResolutionHelper::setDisplayQueryForTest(nullptr);
    }
};

// Right and bottom spots equal the full width and height, one past the last pixel, and the centre
// is rounded down: 25 / 2 gives 12.
TEST_F(CursorRegistrationTest, HotSpots) {
    struct Case {
        HotSpotPosition position;
        QPoint spot;
        const char* text;
    };
    const Case cases[] = {
        {HotSpotPosition::topLeft, {0, 0}, "HotSpotPosition.topLeft"},
        {HotSpotPosition::topRight, {25, 0}, "HotSpotPosition.topRight"},
        {HotSpotPosition::bottomLeft, {0, 24}, "HotSpotPosition.bottomLeft"},
        {HotSpotPosition::bottomRight, {25, 24}, "HotSpotPosition.bottomRight"},
        {HotSpotPosition::center, {12, 12}, "HotSpotPosition.center"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hotSpotOf(c.position, 25, 24), c.spot) << c.text;
        EXPECT_EQ(toString(c.position), QString::fromLatin1(c.text));
    }
}

// A scale of 2.0 selects the high-resolution picture even at width 1280. With no scale reported, a
// width of 2560 is enough, while 2559 at scale 1.0 is not.
TEST_F(CursorRegistrationTest, PicturePathFollowsTheDisplay) {
    struct Case {
        double width;
        std::optional<double> scale;
        bool high;
    };
    const Case cases[] = {
        {1280, 2.0, true}, {1920, 1.0, false}, {2560, std::nullopt, true}, {2559, 1.0, false}};
    for (const Case& c : cases) {
        // The helper holds this callback until it is replaced, so c is captured by copy and does
        // not refer to the loop variable.
        FinalResolutionHelper::setDisplayQueryForTest([c] {
            return FinalResolutionHelper::DisplayInfo{c.width, c.scale};
        });
        const QString expected =
            c.high ? "assets/images/2.0x/ico_mouse_pen.png" : "assets/images/ico_mouse_pen.png";
        EXPECT_EQ(FinalResolutionHelper::getPenCursorImagePath(), expected) << c.width;
    }
    testsupport::LogCapture log;
    // A query that throws must not reach the caller; the helper logs the message and settles for
    // the normal-resolution picture.
    FinalResolutionHelper::setDisplayQueryForTest(
        []() -> FinalResolutionHelper::DisplayInfo { throw std::runtime_error("no display"); });
    EXPECT_EQ(FinalResolutionHelper::getTextCursorImagePath(), "assets/images/ico_mouse_text.png");
    EXPECT_TRUE(log.contains(QStringLiteral("❌ 检测失败: no display")));
}

// Asking for this path also writes the static eraser size. The fields are zeroed first so that 26
// x 34 can only come from this call.
TEST_F(CursorRegistrationTest, EraserDownPictureSetsTheEraserSize) {
    FinalResolutionHelper::eraserIconWidth = 0;
    FinalResolutionHelper::eraserIconHeight = 0;
    EXPECT_EQ(FinalResolutionHelper::getEraserDownCursorImagePath(), "assets/images/eraser_icon_wb.png");
    EXPECT_EQ(FinalResolutionHelper::eraserIconWidth, 26.0);
    EXPECT_EQ(FinalResolutionHelper::eraserIconHeight, 34.0);
}

TEST_F(CursorRegistrationTest, PngBecomesBgra) {
    QImage image(2, 1, QImage::Format_RGBA8888);
    image.setPixelColor(0, 0, QColor(10, 20, 30, 255));
    image.setPixelColor(1, 0, QColor(200, 150, 100, 128));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const QByteArray bgra = CustomCursorManager::_convertPngToBgraManual(png);
    // Each pixel is stored as blue, green, red, alpha. The half-transparent (200, 150, 100, 128)
    // becomes 64 96 c8 80, so the colours are not premultiplied by alpha.
    EXPECT_EQ(bgra, QByteArray::fromHex("1e140aff6496c880"));
    EXPECT_THROW((void)CustomCursorManager::_convertPngToBgraManual("not a png"), std::runtime_error);
}

TEST_F(CursorRegistrationTest, EveryToolCursorPictureRegisters) {
    FinalResolutionHelper::setDisplayQueryForTest([] {
        return FinalResolutionHelper::DisplayInfo{1920, 1.0};
    });
    testsupport::LogCapture log;
    CustomCursorManager::registerToolCursors();
    EXPECT_FALSE(log.contains("falls back")) << log.lines().join('\n').toStdString();
    // The shape check matters besides contains: a system cursor such as the I-beam has its own
    // shape, and only a cursor made from a picture reports BitmapCursor.
    for (const char* key : {"select", "text", "eraser", "pen", "shape", "eraserD"}) {
        ASSERT_TRUE(CursorRegistry::instance().contains(key)) << key;
        EXPECT_EQ(CursorRegistry::instance().cursor(key).shape(), Qt::BitmapCursor) << key;
    }
    const QCursor eraserDown = CursorRegistry::instance().cursor("eraserD");
    EXPECT_EQ(eraserDown.pixmap().size(), QSize(26, 34));
    EXPECT_EQ(eraserDown.hotSpot(), QPoint(13, 17));
    // The pen's bottom-left hot spot stays on the picture's last row.
    EXPECT_EQ(CursorRegistry::instance().cursor("pen").hotSpot(), QPoint(0, 31));
    // The high-resolution pictures register at twice the pixels, in the same logical size.
    FinalResolutionHelper::setDisplayQueryForTest([] {
        return FinalResolutionHelper::DisplayInfo{1280, 2.0};
    });
    // Registers the same keys again without a reset, so the new cursors must replace the earlier
    // ones. The pen is now 64 pixels at ratio 2.0, still 32 logical units high, and its hot spot
    // stays at 31 because it is counted in logical units.
    CustomCursorManager::registerToolCursors();
    const QCursor pen2x = CursorRegistry::instance().cursor("pen");
    EXPECT_EQ(pen2x.pixmap().size(), QSize(64, 64));
    EXPECT_EQ(pen2x.pixmap().devicePixelRatio(), 2.0);
    EXPECT_EQ(pen2x.hotSpot(), QPoint(0, 31));
}

TEST_F(CursorRegistrationTest, APictureThatDoesNotDecodeFallsBackToASystemCursor) {
    // The inner catch checks the message and rethrows, so that EXPECT_THROW can still check the
    // type.
    EXPECT_THROW(
        {
            try {
                CustomCursorManager::registerCursorFromPng("pen", "assets/images/missing.png");
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "图像解码失败");
                throw;
            }
        },
        std::runtime_error);
    testsupport::LogCapture log;
    // The broken entry comes first to show that its failure does not stop the next one from
    // registering. Text gets its own I-beam fallback, whereas an unknown key gives the plain
    // arrow.
    CustomCursorManager::registerToolCursors({
        {"text", "assets/images/missing.png", HotSpotPosition::topLeft},
        {"select", "assets/images/ico_mouse_select.png", HotSpotPosition::topLeft},
    });
    EXPECT_TRUE(log.contains(QStringLiteral("cursor \"text\" falls back to a system cursor: 图像解码失败")));
    EXPECT_EQ(CursorRegistry::instance().cursor("text").shape(), Qt::IBeamCursor);
    EXPECT_EQ(CursorRegistry::instance().cursor("select").shape(), Qt::BitmapCursor);
    EXPECT_EQ(CursorRegistry::instance().cursor("never registered").shape(), Qt::ArrowCursor);
}

}  // namespace
