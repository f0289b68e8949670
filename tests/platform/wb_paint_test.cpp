/*
 * Checks WbPaint by drawing into a transparent image and reading alpha back, and DashedPath by
 * comparing the returned subpaths with exact points. The tests that read pixels close the painter
 * in an inner scope first, so drawing has ended before the image is inspected. Alpha thresholds
 * such as 200 leave room for anti-aliased edges, while 0 demands an untouched pixel. The dash
 * tests use axis-aligned lines with whole-number lengths, so the expected cut points can be worked
 * out by hand.
 */
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include "platform/dashed_path.h"
#include "platform/wb_paint.h"

namespace {

QImage blank(int w = 100, int h = 100) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

int alphaAt(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)); }

}  // namespace

TEST(WbPaintTest, ZeroLengthStrokeIsDrawnAsDotWithRoundCap) {
    QImage img = blank();
    {
        QPainter p(&img);
        QPainterPath path;
        path.moveTo(50, 50);
        path.lineTo(50, 50);
        WbPaint::stroke(Qt::red, 10).drawPath(p, path);
    }
    // The dot has radius 5 around x = 50, so x = 53 lies inside it and x = 58 must stay untouched.
    EXPECT_GT(alphaAt(img, 50, 50), 200);
    EXPECT_GT(alphaAt(img, 53, 50), 200);  // radius 5
    EXPECT_EQ(alphaAt(img, 58, 50), 0);
}

TEST(WbPaintTest, ZeroLengthStrokeWithFlatCapDrawsNothing) {
    QImage img = blank();
    {
        QPainter p(&img);
        QPainterPath path;
        path.moveTo(50, 50);
        path.lineTo(50, 50);
        WbPaint::stroke(Qt::red, 10, Qt::FlatCap).drawPath(p, path);
    }
    EXPECT_EQ(alphaAt(img, 50, 50), 0);
}

TEST(WbPaintTest, OverlappingContoursFillWithWindingRule) {
    QImage img = blank();
    {
        QPainter p(&img);
        QPainterPath path;  // default odd-even would punch a hole where the squares overlap
        path.addRect(10, 10, 50, 50);
        path.addRect(30, 30, 50, 50);
        WbPaint::fill(Qt::blue).drawPath(p, path);
    }
    // (45,45) is inside both squares, which span 10 to 60 and 30 to 80. (15,15) is in the first
    // alone and (90,15) in neither.
    EXPECT_GT(alphaAt(img, 45, 45), 200);
    EXPECT_GT(alphaAt(img, 15, 15), 200);
    EXPECT_EQ(alphaAt(img, 90, 15), 0);
}

TEST(WbPaintTest, RoundCapAndJoinAreExplicit) {
    const QPen pen = WbPaint::stroke(Qt::black, 4).pen();
    EXPECT_EQ(pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(pen.joinStyle(), Qt::RoundJoin);
    // A default-constructed paint differs from one made by stroke(): flat cap and miter join
    // instead of round ones.
    WbPaint def;
    def.style = WbPaint::Style::Stroke;
    EXPECT_EQ(def.pen().capStyle(), Qt::FlatCap);  // the canvas default, not Qt's square cap
    EXPECT_EQ(def.pen().joinStyle(), Qt::MiterJoin);
    EXPECT_DOUBLE_EQ(def.pen().miterLimit(), 4.0);
}

TEST(WbPaintTest, PainterStateIsRestored) {
    QImage img = blank();
    QPainter p(&img);
    p.setPen(QPen(Qt::green, 3));
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    // The paint brings its own colour and blend mode, so drawRect has to change the painter and
    // then put back the caller's pen and Multiply mode.
    WbPaint paint = WbPaint::fill(Qt::red);
    paint.blendMode = QPainter::CompositionMode_Source;
    paint.drawRect(p, QRectF(0, 0, 10, 10));
    EXPECT_EQ(p.pen().color(), QColor(Qt::green));
    EXPECT_EQ(p.compositionMode(), QPainter::CompositionMode_Multiply);
}

TEST(DashedPathTest, CutsLineIntoDashesStartingWithDash) {
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(100, 0);
    const QPainterPath dashes = DashedPath::dashPath(line, 20, 15);
    // 0-20, 35-55, 70-90 (gap 90-100 at the end)
    const QList<QPolygonF> pieces = dashes.toSubpathPolygons();
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].first(), QPointF(0, 0));
    EXPECT_EQ(pieces[0].last(), QPointF(20, 0));
    EXPECT_EQ(pieces[1].first(), QPointF(35, 0));
    EXPECT_EQ(pieces[2].last(), QPointF(90, 0));
}

TEST(DashedPathTest, LastDashIsCutAtContourEndAndDashesFollowCorners) {
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.lineTo(10, 10);
    // The contour is 20 long. The first dash takes 10 along the top and 5 down, the gap of 2 ends
    // at (10,7), and the second dash has 3 left instead of 15.
    const QList<QPolygonF> pieces = DashedPath::dashPath(path, 15, 2).toSubpathPolygons();
    ASSERT_EQ(pieces.size(), 2);
    ASSERT_EQ(pieces[0].size(), 3);  // turns the corner
    EXPECT_EQ(pieces[0][1], QPointF(10, 0));
    EXPECT_EQ(pieces[0][2], QPointF(10, 5));
    EXPECT_EQ(pieces[1].first(), QPointF(10, 7));
    EXPECT_EQ(pieces[1].last(), QPointF(10, 10));
}

TEST(DashedPathTest, NonPositiveOrBrokenLengthsTerminateWithNothing) {
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(100, 0);
    // NaN compares false with everything, so a plain "dash <= 0" test would let it through.
    for (const auto& [dash, gap] : std::vector<std::pair<double, double>>{
             {0, 0}, {0, 15}, {20, 0}, {-1, 5}, {5, -1}, {std::nan(""), 5}, {INFINITY, 5}}) {
        EXPECT_TRUE(DashedPath::dashPath(line, dash, gap).isEmpty()) << dash << " " << gap;
    }
    // Sub-pixel pieces by the million: drawn whole rather than spinning.
    EXPECT_FALSE(DashedPath::dashPath(line, 1e-9, 1e-9).isEmpty());
}

TEST(DashedPathTest, ContourLengthsPerContour) {
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(35, 0);
    path.moveTo(0, 10);
    path.lineTo(0, 20);
    path.lineTo(10, 20);
    // The second contour measures 10 + 10 = 20; the moveTo jump between the contours adds nothing.
    const QList<double> lengths = DashedPath::contourLengths(path);
    ASSERT_EQ(lengths.size(), 2);
    EXPECT_DOUBLE_EQ(lengths[0], 35);
    EXPECT_DOUBLE_EQ(lengths[1], 20);
}
