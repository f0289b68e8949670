/*
 * Paints the page background patterns into in-memory images and checks them by reading back single
 * pixels or comparing whole images. The fixture resets the shared GlobalDataManager and the type
 * numbering before each test, because the drawables take their stroke widths from the
 * drawer-to-board ratio when they are constructed; a test that needs another ratio has to set it
 * before building its drawable. Each image starts in a marker colour, so an area the drawable left
 * alone can be told from one it filled. Other tests pin the waitsForSize() state, the infinite
 * board and the line colour.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <vector>

#include "model/f_constants.h"
#include "model/f_global_data_manager.h"
#include "painter/custom_painter/coordinate_grid_drawable.h"
#include "painter/custom_painter/dot_drawable.h"
#include "painter/custom_painter/empty_bg_drawable.h"
#include "painter/custom_painter/english_drawable.h"
#include "painter/custom_painter/fourline_staff_drawable.h"
#include "painter/custom_painter/grid_dense_drawable.h"
#include "painter/custom_painter/grid_drawable.h"
#include "painter/custom_painter/horizontal_stripes_drawable.h"
#include "painter/custom_painter/tianzige_drawable.h"
#include "painter/custom_painter/vertical_stripes_drawable.h"
#include "support/test_support.h"

namespace {

// Pixels are compared with these values exactly, so a sample has to sit well inside a line or on
// bare background, clear of blended edges. kDark lies under the dots, plain and coordinate grid
// patterns, kWhite under english and kLight under the others.
constexpr QRgb kLight = 0xFFF1F3F6;
constexpr QRgb kDark = 0xFF565657;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
using testsupport::kMarker;

// Drawer and whiteboard of equal size: the size ratio is 1, so stroke widths are whole pixels.
class BgPatternTest : public ::testing::Test {
protected:
    // The cases compare getType() with literal numbers, so the base is set before initialized() to
    // make the numbering independent of earlier tests.
    void SetUp() override {
        WBBgType::base = 2;
        WBBgType::initialized();
        GlobalDataManager::resetForTest();
        auto& g = GlobalDataManager::instance();
        g.drawerWidth = 1000;
        g.drawerHeight = 1000;
        g.boardWidth = 1000;
        g.boardHeight = 1000;
        // On an infinite board the dots and the plain background come out transparent, which would
        // fail their kDark samples.
        g.isInfinity = false;
    }
    // The manager is shared through instance(), so sizes and the infinity flag set here would
    // otherwise reach later tests.
    void TearDown() override { GlobalDataManager::resetForTest(); }

    // The image has whole pixels while draw() still gets the exact size. A size of 0 x 100 rounds
    // to an empty one and gets a 10 x 10 image, so there is something to paint on and to read
    // back; 0.5 x 100 rounds up to a 1 x 100 image.
    static QImage paint(FPageBgDrawable& bg, QSizeF size) {
        const QSize pixels = size.toSize();
        QImage image(pixels.isEmpty() ? QSize(10, 10) : pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor::fromRgba(kMarker));
        QPainter p(&image);
        bg.draw(p, size);
        // Detaches the painter before the image is handed out, so that all painting is finished.
        p.end();
        return image;
    }
};

struct PixelCase {
    const char* name;
    // A factory, so the drawable is built when the loop reaches its case and each call gives one
    // without earlier draws.
    std::function<std::shared_ptr<AbsBgDrawable>()> make;
    int type;
    QSize size;
    std::vector<std::pair<QPoint, QRgb>> pixels;
};

TEST_F(BgPatternTest, EachPatternPaintsItsLinesAndColourAtChosenPixels) {
    // Samples come in pairs on and off a line. In the staff, dashes run from x = 60 to 75 with a
    // gap to 90, so 65 is black and 80 is background, and x = 30 lies left of the margin. In
    // english, a third of 115 is about 38, which puts the inner line at y = 98; it starts at x =
    // 50 + 9 = 59, so x = 55 is still white.
    const std::vector<PixelCase> cases = {
        {"dots",
         [] { return std::make_shared<DotDrawable>(); },
         8,
         {100, 100},
         {{{50, 50}, kDark}, {{0, 0}, kDark}}},
        {"plain",
         [] { return std::make_shared<EmptyBgDrawable>(); },
         9,
         {100, 100},
         {{{50, 50}, kDark}, {{7, 7}, kDark}}},
        // cell = min(360/18, 160/8) = 20; 2-pixel lines centred on multiples of 20.
        {"grid",
         [] { return std::make_shared<GridDrawable>(); },
         3,
         {360, 160},
         {{{20, 5}, kBlack},
          {{19, 5}, kBlack},
          {{30, 10}, kLight},
          {{5, 140}, kBlack},
          {{350, 150}, kLight}}},
        // cell = min(480/24, 240/12) = 20.
        {"dense grid",
         [] { return std::make_shared<GridDenseDrawable>(); },
         7,
         {480, 240},
         {{{40, 5}, kBlack}, {{30, 10}, kLight}, {{5, 220}, kBlack}}},
        // cell 100 from (0, 0); the centre cross is dashed 10 on, 10 off from the cell edge.
        {"tianzige",
         [] { return std::make_shared<TianzigeDrawable>(); },
         6,
         {1100, 500},
         {{{100, 30}, kBlack}, {{50, 5}, kBlack}, {{50, 15}, kLight}, {{25, 25}, kLight}, {{5, 50}, kBlack}}},
        // staff 0: lines at 140 (solid), 180 and 220 (dashed 15/15 from x = 60), 260 (solid).
        {"staff",
         [] { return std::make_shared<FourLineStaffDrawable>(); },
         10,
         {1000, 1000},
         {{{500, 140}, kBlack},
          {{30, 140}, kLight},
          {{65, 180}, kBlack},
          {{80, 180}, kLight},
          {{500, 260}, kBlack},
          {{500, 160}, kLight}}},
        // cell 10, 20 rows, axes at y = 100 and x = 230.
        {"coordinate grid",
         [] { return std::make_shared<CoordinateGridDrawable>(); },
         11,
         {460, 200},
         {{{100, 100}, kBlack}, {{230, 50}, kBlack}, {{5, 5}, kDark}}},
        {"horizontal stripes",
         [] { return std::make_shared<HorizontalStripesDrawable>(); },
         12,
         {50, 120},
         {{{25, 10}, kBlack}, {{25, 110}, kBlack}, {{25, 15}, kLight}, {{25, 2}, kLight}}},
        {"vertical stripes",
         [] { return std::make_shared<VerticalStripesDrawable>(); },
         13,
         {220, 50},
         {{{10, 25}, kBlack}, {{210, 25}, kBlack}, {{15, 25}, kLight}}},
        // block 0 starts at 60 and is 115 high; inner lines are indented by 9 from the side of 50.
        {"english",
         [] { return std::make_shared<EnglishDrawable>(); },
         15,
         {1000, 1000},
         {{{500, 60}, kBlack},
          {{500, 98}, kBlack},
          {{55, 98}, kWhite},
          {{50, 120}, kBlack},
          {{500, 20}, kWhite}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bg = c.make();
        EXPECT_EQ(bg->getType(), c.type);
        const QImage image = paint(*bg, c.size);
        for (const auto& [at, rgb] : c.pixels) {
            EXPECT_EQ(image.pixel(at), rgb) << "at " << at.x() << "," << at.y();
        }
    }
}

// Dot positions follow 7 + 15k: 22 is 7 + 15 and 97 is 7 + 6 * 15, while 15 falls between two
// dots.
TEST_F(BgPatternTest, DotsAreFaintMarksAtFifteenPixelSpacing) {
    DotDrawable dots;
    const QImage image = paint(dots, {100, 100});
    EXPECT_NE(image.pixel(7, 7), kDark);
    EXPECT_NE(image.pixel(22, 97), kDark);
    EXPECT_EQ(image.pixel(15, 15), kDark);
    // Red of kDark is 86, so even pure white at alpha 12 of 255 shifts it by only about (255 - 86)
    // * 12 / 255 = 8 levels.
    EXPECT_LT(qAbs(qRed(image.pixel(7, 7)) - qRed(kDark)), 16);  // alpha 0x0C: barely visible
}

TEST_F(BgPatternTest, ADrawWithoutAreaPaintsNothingAndTheFirstRealSizePaintsInFull) {
    using Make = std::function<std::shared_ptr<AbsBgDrawable>()>;
    const std::vector<Make> remembering = {[] { return std::make_shared<DotDrawable>(); },
                                           [] { return std::make_shared<EmptyBgDrawable>(); },
                                           [] { return std::make_shared<GridDrawable>(); },
                                           [] { return std::make_shared<GridDenseDrawable>(); },
                                           [] { return std::make_shared<TianzigeDrawable>(); },
                                           [] { return std::make_shared<FourLineStaffDrawable>(); },
                                           [] { return std::make_shared<HorizontalStripesDrawable>(); },
                                           [] { return std::make_shared<VerticalStripesDrawable>(); }};
    for (const Make& make : remembering) {
        // The reference comes from an instance that has seen no other size; the delayed first
        // paint must match it in every pixel.
        const QImage fresh = paint(*make(), {180, 120});
        std::vector<QSizeF> empty = {{0, 0}, {0, 100}, {100, 0}};
        // Below one pixel is no area for the dots and the plain background, which count whole pixels.
        if (make()->getType() == WBBgType::dot || make()->getType() == WBBgType::empty)
            empty.push_back({0.5, 100});
        for (const QSizeF& first : empty) {
            // A new instance for each size, since the waiting state belongs to the drawable and
            // ends with its first real paint.
            const auto bg = make();
            SCOPED_TRACE(testing::Message()
                         << bg->getType() << " first at " << first.width() << " x " << first.height());
            EXPECT_FALSE(bg->waitsForSize());
            const QImage blank = paint(*bg, first);
            // The marker is still there, so not even the background colour was filled in.
            EXPECT_EQ(blank.pixel(0, 0), kMarker);
            EXPECT_TRUE(bg->waitsForSize());
            EXPECT_TRUE(paint(*bg, {180, 120}) == fresh);
            EXPECT_FALSE(bg->waitsForSize());
            // Once it has painted, a later draw without area waits for nothing.
            paint(*bg, {0, 0});
            EXPECT_FALSE(bg->waitsForSize());
        }
    }
    // Patterns without memory draw at any size.
    CoordinateGridDrawable grid;
    paint(grid, {0, 0});
    EXPECT_FALSE(grid.waitsForSize());
    EXPECT_EQ(paint(grid, {460, 200}).pixel(5, 5), kDark);
}

TEST_F(BgPatternTest, InfiniteBoardLeavesDotsAndPlainTransparentOthersStillFill) {
    GlobalDataManager::instance().isInfinity = true;
    DotDrawable dots;
    EmptyBgDrawable plain;
    GridDrawable grid;
    // 0 is a fully transparent pixel: the pattern clears its area, as an untouched pixel would
    // still hold kMarker.
    EXPECT_EQ(paint(dots, {100, 100}).pixel(7, 7), 0u);
    EXPECT_EQ(paint(plain, {100, 100}).pixel(50, 50), 0u);
    EXPECT_EQ(paint(grid, {360, 160}).pixel(30, 10), kLight);
}

// With cells of 10, the point (10, 55) is on the vertical line x = 10 and midway between the
// horizontal ones at 50 and 60, while (100, 100) is on the horizontal axis.
TEST_F(BgPatternTest, LineColourOfTheCoordinateGridChangesOnlyItsAxes) {
    CoordinateGridDrawable grid;
    const QImage before = paint(grid, {460, 200});
    grid.setLineColor(QColor(255, 0, 0));
    const QImage after = paint(grid, {460, 200});
    EXPECT_EQ(after.pixel(100, 100), 0xFFFF0000);
    EXPECT_EQ(after.pixel(10, 55), before.pixel(10, 55));  // a grid line away from the axes
    // Guards the comparison above: were the point on plain background, it would stay unchanged for
    // the wrong reason.
    EXPECT_NE(after.pixel(10, 55), kDark);
    EXPECT_EQ(grid.getLineColor(), QColor(255, 0, 0));

    GridDrawable square;
    square.setLineColor(QColor(0, 0, 255));
    EXPECT_EQ(paint(square, {360, 160}).pixel(20, 5), 0xFF0000FF);
}

// The drawables are built at ratio 0.5 and checked after the ratio is back at 1, so a width worked
// out on access would show up. The grid's 2-pixel line becomes 1 and the staff's margin of 60
// becomes 30.
TEST_F(BgPatternTest, StrokeWidthIsFixedAtConstructionFromTheSizeRatio) {
    auto& g = GlobalDataManager::instance();
    g.drawerWidth = 500;  // ratio 0.5
    g.drawerHeight = 500;
    GridDrawable grid;
    FourLineStaffDrawable staff;
    g.drawerWidth = 1000;
    g.drawerHeight = 1000;
    EXPECT_DOUBLE_EQ(grid.strokeWidth, 1.0);
    EXPECT_DOUBLE_EQ(staff.sideMargin, 30.0);
    // Built after the sizes were restored, so this one has its width for ratio 1.
    EXPECT_DOUBLE_EQ(EnglishDrawable().strokeWidth, 3.0);
}

}  // namespace
