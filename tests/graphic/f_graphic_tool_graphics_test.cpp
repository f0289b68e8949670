/*
 * Checks the graphics behind the lasso, the eraser area and the eraser cursor, and the path
 * drawer, by painting them on small transparent images and sampling single pixels. Bounds and
 * emptiness are checked beside the pixels, before and after a draw where drawing changes the
 * state. The sizes come from the GlobalDataManager singleton, which the fixture resets around each
 * test.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "graphic/f_graphic_dash_line.h"
#include "graphic/f_graphic_path_rect.h"
#include "graphic/f_graphic_round_rect.h"
#include "graphic/f_single_path_drawer.h"
#include "model/f_global_data_manager.h"
#include "support/test_support.h"

namespace {

class ToolGraphicsTest : public ::testing::Test {
protected:
    // The reset comes first, so the flag is set on top of a fresh state.
    void SetUp() override {
        GlobalDataManager::resetForTest();
        GlobalDataManager::instance().isInfinity = true;  // size ratio 1
    }
    void TearDown() override { GlobalDataManager::resetForTest(); }

    static QImage blank(int w = 100, int h = 100) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        return img;
    }
};

TEST_F(ToolGraphicsTest, LassoIsEmptyUntilItHasLengthAndBoundsGrowByTheOutlineWidth) {
    FGraphicDashLine lasso;
    EXPECT_TRUE(lasso.isEmpty());
    lasso.moveTo({10, 10});
    EXPECT_TRUE(lasso.isEmpty());
    // A step of zero length does not count as drawing.
    lasso.line2({10, 10});
    EXPECT_TRUE(lasso.isEmpty());
    const DirtyRect b = lasso.line2({110, 60});
    EXPECT_FALSE(lasso.isEmpty());
    // The points span (10, 10) to (110, 60); 5 px more on each side gives 5, 5, 115, 65.
    EXPECT_EQ(b, DirtyRect(5, 5, 115, 65));
    EXPECT_EQ(lasso.getBound(), DirtyRect(5, 5, 115, 65));

    lasso.unload();
    EXPECT_TRUE(lasso.isEmpty());
    EXPECT_TRUE(lasso.outlinePath.isEmpty());
    EXPECT_TRUE(lasso.areaPath.isEmpty());
}

TEST_F(ToolGraphicsTest, LassoFillsTheClosedAreaButDashesOnlyTheDrawnOutline) {
    FGraphicDashLine lasso;
    lasso.moveTo({20, 20});
    lasso.line2({80, 20});
    lasso.line2({80, 80});
    QImage img = blank();
    {
        // The block ends the painter before pixels are read.
        QPainter p(&img);
        lasso.draw(p);
    }
    // Dashes along the top edge: 20 drawn, 15 skipped, 20 drawn ...
    const QRgb onDash = img.pixel(30, 20);
    EXPECT_EQ(qAlpha(onDash), 255);
    EXPECT_EQ(qRed(onDash), 255);
    EXPECT_EQ(qGreen(onDash), 0);
    // x = 47 is 27 px from the start at 20, within the gap from 20 to 35 px; the fill begins at y
    // = 20, so it cannot colour row 18.
    EXPECT_LT(qAlpha(img.pixel(47, 18)), 20);  // a gap, above the area
    // Inside the triangle: the translucent area only.
    const QRgb inside = img.pixel(70, 40);
    // 0x33 is 51 of 255; the tolerance of 2 absorbs rounding in the blend.
    EXPECT_NEAR(qAlpha(inside), 0x33, 2);
    EXPECT_GT(qRed(inside), 0);
    // Just outside the closing diagonal: neither filled nor stroked (the outline stays open).
    EXPECT_EQ(qAlpha(img.pixel(40, 42)), 0);
    // The closing diagonal is y = x. (40, 42) lies just below it, close enough to catch a stroke
    // along that edge, while (30, 60) is well clear.
    EXPECT_EQ(qAlpha(img.pixel(30, 60)), 0);

    lasso.visible = false;
    QImage hidden = blank();
    {
        QPainter p(&hidden);
        // Calls onDraw directly, so the hidden state has to be respected there and not just in
        // draw.
        lasso.onDraw(p);
    }
    EXPECT_EQ(qAlpha(hidden.pixel(30, 20)), 0);
}

TEST_F(ToolGraphicsTest, EraserAreaDrawsEachRectangleOnceAndForgetsIt) {
    FGraphicPathRect area;
    EXPECT_EQ(area.getBound(), DirtyRect(0, 0, 0, 0));
    area.rects.append(QRectF(QPointF(0, 0), QPointF(10, 10)));
    area.rects.append(QRectF(QPointF(20, 5), QPointF(30, 40)));
    // The bound is the union of both rectangles: the right and bottom edges come from the second,
    // the origin from the first.
    EXPECT_EQ(area.getBound(), DirtyRect(0, 0, 30, 40));

    area.rectPaint.color = Qt::blue;
    area.rectPaint.blendMode = QPainter::CompositionMode_SourceOver;
    QImage img = blank();
    {
        QPainter p(&img);
        area.draw(p);
    }
    EXPECT_EQ(img.pixel(5, 5), qRgba(0, 0, 255, 255));
    EXPECT_EQ(img.pixel(25, 30), qRgba(0, 0, 255, 255));
    // Lies inside the union but between the rectangles, so the union itself must not be filled.
    EXPECT_EQ(qAlpha(img.pixel(15, 5)), 0);
    // Drawing consumes the list: a second draw needs new rectangles, and a caller that wants the
    // bound has to read it before drawing.
    EXPECT_TRUE(area.rects.isEmpty());
    EXPECT_EQ(area.getBound(), DirtyRect(0, 0, 0, 0));
    // Compares addresses: the drawer must point at the area's own path, not at a copy.
    EXPECT_EQ(area.singlePathDrawer.path, &area.path);
}

TEST_F(ToolGraphicsTest, EraserCursorBoundsAndRoundedCorners) {
    FGraphicRoundRect cursor;
    EXPECT_EQ(cursor.getBound(), DirtyRect(0, 0, 0, 0));
    QImage before = blank();
    {
        QPainter p(&before);
        cursor.draw(p);  // no rectangle yet: nothing, and no crash
    }
    EXPECT_EQ(qAlpha(before.pixel(50, 50)), 0);

    cursor.setRect(QRectF(10, 20, 70, 50));
    // QRectF takes a width and a height, DirtyRect the edges: 10 + 70 = 80 and 20 + 50 = 70.
    EXPECT_EQ(cursor.getBound(), DirtyRect(10, 20, 80, 70));
    // Stops the test here if the optional is empty, since the next line dereferences it.
    ASSERT_TRUE(cursor.rectDrawer.rect.has_value());
    EXPECT_EQ(*cursor.rectDrawer.rect, QRectF(10, 20, 70, 50));

    cursor.rectDrawer.paint.color = Qt::green;
    QImage img = blank();
    {
        QPainter p(&img);
        cursor.draw(p);
    }
    EXPECT_EQ(img.pixel(45, 45), qRgba(0, 255, 0, 255));
    EXPECT_EQ(img.pixel(45, 20), qRgba(0, 255, 0, 255));  // straight edge
    EXPECT_EQ(qAlpha(img.pixel(10, 20)), 0);              // cut off by the radius-8 corner
    // The last pixel of the opposite corner, as the edges are at 80 and 70. With radius 8 the
    // arc's centre is (72, 62), and the pixel's centre (79.5, 69.5) is about 10.6 away, outside
    // the arc.
    EXPECT_EQ(qAlpha(img.pixel(79, 69)), 0);
}

TEST_F(ToolGraphicsTest, PathDrawerLogsFlatPathsAndTheirPointCountThenDraws) {
    FSinglePathDrawer drawer;
    drawer.paint.color = Qt::red;
    drawer.paint.strokeWidth = 4;
    QImage img = blank();
    // Captures from before the first draw, so silence without a path is tested too.
    testsupport::LogCapture log;
    {
        QPainter p(&img);
        drawer.draw(p);  // no path: nothing at all
    }
    EXPECT_TRUE(log.lines().isEmpty());

    QPainterPath line;
    line.moveTo(10, 50);
    line.lineTo(45, 50);
    drawer.path = &line;
    {
        QPainter p(&img);
        drawer.draw(p);
    }
    // A horizontal line has a height of 0, so it is reported as empty and still drawn; that report
    // precedes the point count.
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[0].contains("path is empty:::::::::::::"));
    // Not the element count: this path has two elements and is 35 long. The longer path below has
    // three, is 75 long and expects 7; both values equal the length divided by 10, rounded down.
    EXPECT_TRUE(log.lines()[1].contains("Path contains 3 points."));
    EXPECT_GT(qAlpha(img.pixel(30, 50)), 200);
    // Width 4 covers y from 48 to 52, so row 56 stays clear.
    EXPECT_EQ(qAlpha(img.pixel(30, 56)), 0);

    // The drawer follows the owner's path in place.
    line.lineTo(45, 90);
    img.fill(Qt::transparent);
    // Without this, index 0 below would still be a line from the earlier draw.
    log.clear();
    {
        QPainter p(&img);
        drawer.draw(p);
    }
    EXPECT_GT(qAlpha(img.pixel(45, 80)), 200);
    // The path now has height, so no empty report comes first and the count is at index 0.
    EXPECT_TRUE(log.lines()[0].contains("Path contains 7 points."));
}

}  // namespace
