/*
 * Checks arrow and plain line graphics: head geometry by kind and width, bounds, property reading,
 * cloning, hit tests and painting. End points are stored relative to the board and written here in
 * pixels through rel(), so the same graphic can be painted again on a board of another size. For
 * an arrow, lineTo() turns end points, kind and width into linePath and headPath. The tests either
 * call it and read the paths, or render to an image and probe the alpha of chosen pixels. The
 * paths last until the next build, which the bounds and the unknown kind rely on.
 */
#include "graphic/f_graphic_arrow_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_shapes_fixture.h"
#include "platform/wb_matrix.h"
#include "support/test_support.h"

namespace {

// Adds nothing to the shared fixture; it gives these tests a group name of their own.
class ArrowLineTest : public ShapeGraphicTest {};

// Returns a black arrow with its ends set but no paths built: linePath and headPath stay empty
// until lineTo() or a render. The points are relative, so callers pass them through rel().
FGraphicArrowLinePtr makeArrow(LineType type, double size, QPointF s, QPointF e) {
    auto a = std::make_shared<FGraphicArrowLine>();
    a->setStrokeColor(QColor(0, 0, 0));
    a->setStrokeSize(size);
    a->lineType = type;
    a->setPathPoint(0, s);
    a->setPathPoint(1, e);
    return a;
}

TEST_F(ArrowLineTest, HeadFactorAndMinimumLengthFollowThePixelWidth) {
    struct Case {
        double w, k;
    };
    // The factor is a table, not a curve: 2.5 and 3.5 get 2, less than the whole widths on either
    // side of them.
    for (const Case c : {Case{2, 3}, {2.5, 2}, {3, 2.6}, {3.5, 2}, {4, 2.3}, {5, 2.1}, {6, 2}, {1, 3}}) {
        EXPECT_DOUBLE_EQ(FGraphicArrowLine::headFactor(c.w), c.k) << c.w;
    }
    // Head length is width x factor x sqrt(3): 2 x 3 x 1.732 = 10.392 and 6 x 2 x 1.732 = 20.785.
    EXPECT_NEAR(FGraphicArrowLine::headLength(2), 10.392, 1e-3);
    EXPECT_NEAR(FGraphicArrowLine::headLength(6), 20.785, 1e-3);

    struct MinCase {
        LineType type;
        double size, want;
    };
    // With head length L and width w, the single kinds expect L + 3w (10.392 + 6 = 16.392, 13.510
    // + 9 = 22.510) and the double kinds 3L (31.177 and 40.530). A kind without a head gets 20.
    for (const MinCase c : {MinCase{LineType::SOLID_SINGLE, 2, 16.392},
                            {LineType::HOLLOW_SINGLE, 3, 22.510},
                            {LineType::SOLID_DOUBLE, 2, 31.177},
                            {LineType::HOLLOW_DOUBLE, 3, 40.530},
                            {LineType::LINE, 3, 20}}) {
        auto a = makeArrow(c.type, c.size, rel(0, 0), rel(10, 0));
        EXPECT_NEAR(a->getMinimumDrawableLength(), c.want, 1e-3) << LineTypes::toString(c.type).toStdString();
    }
}

// The shaft stops L - 5 = 8.51 short of the tip, at 191.49, while the head's base lies at 188.30.
// They overlap by about 3 px, so no gap shows between them, and the blunt end of the shaft stays
// behind the tip.
TEST_F(ArrowLineTest, SolidSingleGeometryOfWidthThree) {
    auto a = makeArrow(LineType::SOLID_SINGLE, 3, rel(100, 100), rel(200, 100));
    a->lineTo();
    const QRectF shaft = a->linePath.boundingRect();
    EXPECT_NEAR(shaft.left(), 100, 1e-9);
    EXPECT_NEAR(shaft.right(), 191.49, 1e-2);
    const QRectF head = a->headPath.boundingRect();
    EXPECT_NEAR(head.left(), 188.30, 1e-2);
    EXPECT_NEAR(head.top(), 93.245, 1e-3);
    EXPECT_NEAR(head.bottom(), 106.755, 1e-3);
    EXPECT_NEAR(head.right(), 200, 1e-9);
}

// Width 3 along +x from (100, 100) to (200, 100): head length L = 2.6 x 3 x sqrt(3) = 13.51, the
// head corners lie L cos 30 = 11.70 behind the tip and L sin 30 = 6.755 to either side.
TEST_F(ArrowLineTest, DoubleAndHollowHeadsByKind) {
    const double l = FGraphicArrowLine::headLength(3);
    const double back = l * std::cos(M_PI / 6);
    const double side = l * std::sin(M_PI / 6);
    const QPointF s(100, 100);
    const QPointF e(200, 100);
    const QPointF startUp(100 + back, 100 - side), startDown(100 + back, 100 + side);
    const QPointF endUp(200 - back, 100 - side), endDown(200 - back, 100 + side);
    struct Case {
        LineType type;
        double shaftFrom, shaftTo;
        std::vector<QPointF> head;  // the head path's elements in order
        WbPaint::Style headStyle;
    };
    // The order of the corners counts, since the elements are compared one by one. Closing a
    // triangle adds a line back to its tip, which makes four elements per solid head and three per
    // open one.
    const std::vector<Case> cases{
        // Closed triangles (the close returns to the tip), the shaft stopping L - 5 short of each tip.
        {LineType::SOLID_DOUBLE,
         100 + (l - 5),
         200 - (l - 5),
         {s, startUp, startDown, s, e, endDown, endUp, e},
         WbPaint::Style::Fill},
        // Open V's stroked with the shaft's width over the full segment.
        {LineType::HOLLOW_SINGLE, 100, 200, {endDown, e, endUp}, WbPaint::Style::Stroke},
        {LineType::HOLLOW_DOUBLE,
         100,
         200,
         {startUp, s, startDown, endDown, e, endUp},
         WbPaint::Style::Stroke},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LineTypes::toString(c.type).toStdString());
        auto a = makeArrow(c.type, 3, rel(100, 100), rel(200, 100));
        a->lineTo();
        const QRectF shaft = a->linePath.boundingRect();
        EXPECT_NEAR(shaft.left(), c.shaftFrom, 1e-9);
        EXPECT_NEAR(shaft.right(), c.shaftTo, 1e-9);
        // Must stop the test on a mismatch, because the loop below indexes c.head by the path's
        // own count.
        ASSERT_EQ(a->headPath.elementCount(), static_cast<int>(c.head.size()));
        for (int i = 0; i < a->headPath.elementCount(); ++i) {
            EXPECT_NEAR(a->headPath.elementAt(i).x, c.head[i].x(), 1e-9) << i;
            EXPECT_NEAR(a->headPath.elementAt(i).y, c.head[i].y(), 1e-9) << i;
        }
        EXPECT_EQ(a->headPaint.style, c.headStyle);
        EXPECT_FLOAT_EQ(a->headPaint.strokeWidth, 3);
    }
}

TEST_F(ArrowLineTest, AKindThatIsNoArrowLogsAndKeepsThePathsItHad) {
    auto a = makeArrow(LineType::SOLID_SINGLE, 3, rel(100, 100), rel(200, 100));
    a->lineTo();
    const QPainterPath shaft = a->linePath;
    const QPainterPath head = a->headPath;
    a->lineType = LineType::RHOMBUS;
    // The end point is moved as well, so a rebuild of either path would show as a difference.
    a->setPathPoint(1, rel(300, 200));
    // Capturing starts after the first, valid build, so the message can only come from the second.
    testsupport::LogCapture log;
    a->lineTo();
    EXPECT_TRUE(log.contains(QStringLiteral("错误的箭头类型!!")));
    EXPECT_EQ(a->linePath, shaft);
    EXPECT_EQ(a->headPath, head);
}

TEST_F(ArrowLineTest, HeadsAreFilledAgainAfterAHollowKind) {
    // Width 10: head length 34.64, base corners at x = 270. (271, 108) lies inside the head
    // triangle but off the shaft and off the hollow V's strokes.
    auto a = makeArrow(LineType::HOLLOW_SINGLE, 10, rel(100, 100), rel(300, 100));
    a->baseStrokeSize = 10;
    const QImage hollow = render(*a);
    // At x = 271 the filled head reaches 16.7 px to either side of the axis, so a point 8 px off
    // lies inside it. It is 3 px outside the shaft and about 7.6 px from the centre line of the
    // V's arm, whose stroke reaches only 5.
    EXPECT_EQ(alphaAt(hollow, 271, 108), 0);
    EXPECT_GT(alphaAt(hollow, 290, 100), 200);  // the shaft runs to the tip

    // The hollow render left the head paint on Stroke, so the change of kind has to bring it back
    // to Fill.
    a->modify({{"lineType", 1}});
    const QImage solid = render(*a);
    EXPECT_EQ(a->headPaint.style, WbPaint::Style::Fill);
    EXPECT_GT(alphaAt(solid, 271, 108), 200);
}

TEST_F(ArrowLineTest, BoundsUseTheLastBuiltPathsGrownByTwiceTheWidth) {
    auto a = makeArrow(LineType::HOLLOW_DOUBLE, 4, rel(100, 100), rel(200, 100));
    const DirtyRect before = a->getBound();  // nothing built yet: the empty paths grown by 2w
    expectRectNear(before, DirtyRect(-8, -8, 8, 8));
    a->lineTo();
    const DirtyRect built = a->getBound();
    const double l = FGraphicArrowLine::headLength(4);
    EXPECT_NEAR(built.left, 100 - 8, 1e-9);
    EXPECT_NEAR(built.right, 200 + 8, 1e-9);
    // The head corner lies L sin 30 = L / 2 above the axis: with width 4, L = 15.93 and the top is
    // 100 - 7.97 - 8 = 84.03.
    EXPECT_NEAR(built.top, 100 - l * 0.5 - 8, 1e-9);

    a->setPathPoint(1, rel(300, 100));
    EXPECT_EQ(a->getBound(), built);  // stale until drawn again
    // The matrix is applied to the bound when it is asked for, so a move shows at once although
    // the paths are still the old ones.
    a->transformMatrix = WbMatrix::translation(10, 20);
    const DirtyRect moved = a->getBound();
    EXPECT_NEAR(moved.left, built.left + 10, 1e-9);
    EXPECT_NEAR(moved.top, built.top + 20, 1e-9);
}

// A fraction is cut off, true means opaque, and numeric text is read as a number. Results outside
// 0 to 255 are clamped, not refused.
TEST_F(ArrowLineTest, ModifyReadsAlphaTolerantlyClampsItAndRejectsBadTextWholesale) {
    struct Case {
        ordered_json value;
        int want;
    };
    for (const Case& c : {Case{127.9, 127}, {true, 255}, {"12", 12}, {300, 255}, {-5, 0}, {64, 64}}) {
        FGraphicArrowLine a;
        // Starts at a value no case expects, so an ignored property can't pass.
        a.alpha = 1;
        a.modify({{"alpha", c.value}});
        EXPECT_EQ(a.alpha, c.want) << c.value.dump();
    }
    FGraphicArrowLine a;
    a.index = 3;
    // Index and colour are valid and stand before the bad alpha, so this fails if modify() applies
    // entries while still reading them.
    EXPECT_THROW(a.modify({{"index", 9}, {"color", "#FF0000"}, {"alpha", "x"}}), std::invalid_argument);
    EXPECT_EQ(a.index, 3);
    EXPECT_EQ(a.getStrokeColor(), QColor(0, 0, 0));

    a.modify({{"color", "#00BF50"}, {"lineType", 4}, {"alpha", 100}});
    const ordered_json props = a.getProps();
    // Compared as text, so the order of the keys is part of the check, and the rejected call must
    // have left index 3 in place.
    EXPECT_EQ(props.dump(), R"({"index":3,"color":"#00BF50","alpha":100,"lineType":4})");
    EXPECT_EQ(a.headPaint.color, QColor(0x00, 0xBF, 0x50));
}

// The clone has to carry over the transformed points and the alpha, not just the original ends, or
// the two images would differ.
TEST_F(ArrowLineTest, CloneOfATransformedArrowDrawsIdentically) {
    auto a = makeArrow(LineType::SOLID_DOUBLE, 3, rel(100, 100), rel(250, 160));
    a->gid = QStringLiteral("g_3_ABC_512");
    a->alpha = 200;
    a->setCanvasSize(1600, 900);
    a->transform(WbMatrix::rotation(0.3));
    a->transform(WbMatrix::translation(20, -10));
    a->transformEnd();
    auto c = std::dynamic_pointer_cast<FGraphicArrowLine>(a->clone());
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->gid.startsWith(QStringLiteral("g_3_ABC_512_c_")));
    EXPECT_EQ(c->lineType, LineType::SOLID_DOUBLE);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(c->transformedPoints[i].x(), a->transformedPoints[i].x(), 1e-12);
        EXPECT_NEAR(c->transformedPoints[i].y(), a->transformedPoints[i].y(), 1e-12);
    }
    EXPECT_EQ(render(*c), render(*a));
    // The properties hold no gid, so they are equal although the clone has its own.
    EXPECT_EQ(c->getProps(), a->getProps());
}

// Line and arrow must give the same answer for the same segment. The edge cases differ: a segment
// starting on the right edge hits, but a point of zero length there misses.
TEST_F(ArrowLineTest, LineAndArrowEraserAndSelectionTests) {
    struct Case {
        const char* name;
        QPointF p0, p1;
        bool hit;
    };
    const QRectF eraser(0, 0, 10, 10);
    const Case cases[] = {
        {"touches the right edge at t = 0", {10, 5}, {20, 5}, true},
        {"lies along the top edge", {2, 0}, {8, 0}, true},
        {"runs just above", {-5, -1}, {15, -1}, false},
        {"crosses straight through", {-5, 5}, {15, 5}, true},
        {"zero length inside", {5, 5}, {5, 5}, true},
        {"zero length on the right edge", {10, 5}, {10, 5}, false},
        {"far away", {50, 50}, {60, 70}, false},
    };
    for (const auto& c : cases) {
        FGraphicLine line;
        line.points = {rel(c.p0.x(), c.p0.y()), rel(c.p1.x(), c.p1.y())};
        // Writing the points field directly leaves transformedPoints untouched, so the copy is
        // made by hand.
        line.transformedPoints = line.points;
        FGraphicArrowLine arrow;
        arrow.setPathPoint(0, rel(c.p0.x(), c.p0.y()));
        arrow.setPathPoint(1, rel(c.p1.x(), c.p1.y()));
        EXPECT_EQ(line.isTouchRectIntersectWithLine(eraser), c.hit) << c.name;
        EXPECT_EQ(arrow.isTouchRectIntersectWithLine(DirtyRect(0, 0, 10, 10)), c.hit) << c.name;
    }

    FGraphicLine line;
    line.points = {rel(100, 100), rel(200, 200)};
    line.transformedPoints = line.points;
    // The two diagonals cross at (150, 150); the next segment lies at x = 300, beyond the line's
    // end.
    EXPECT_TRUE(line.intersect({100, 200}, {200, 100}));
    EXPECT_FALSE(line.intersect({300, 0}, {300, 50}));
    QPainterPath lasso;
    lasso.addRect(150, 150, 100, 100);
    // The lasso spans 150 to 250 both ways and so holds the end at (200, 200).
    EXPECT_TRUE(line.intersectPath(lasso));
    QPainterPath miss;
    miss.addRect(120, 160, 20, 20);  // between the ends, holds neither
    EXPECT_FALSE(line.intersectPath(miss));
    EXPECT_NEAR(line.getLineLength(), 100 * std::sqrt(2.0), 1e-9);
}

TEST_F(ArrowLineTest, LineFollowsTheSizeRatioAndPaintsAHairlineForABadSize) {
    FGraphicLine line;
    line.points = {rel(100, 100), rel(300, 100)};
    line.transformedPoints = line.points;
    line.setStrokeSize(10);
    QImage img = render(line);
    // A 10 px line at y = 100 covers 95 to 105. At half size it is 5 px wide at y = 50 and covers
    // 47.5 to 52.5, so row 51 is painted and row 54 is not.
    EXPECT_GT(alphaAt(img, 200, 104), 200);
    // The drawer halves: the same line now paints 5 px wide at half the position.
    setBoard(800, 450, 1600, 900);
    img = render(line);
    EXPECT_NEAR(line.getStrokeSize(), 5, 1e-6);
    EXPECT_EQ(alphaAt(img, 100, 54), 0);
    EXPECT_GT(alphaAt(img, 100, 51), 200);

    FGraphicLine fresh;
    // Set to 7 first, so the 0 below must come from the refused negative size and not from a
    // default.
    fresh.strokePaint.strokeWidth = 7;
    fresh.setStrokeSize(-2);
    EXPECT_EQ(fresh.getStrokeSize(), 0);
}

// The first render builds the paths for 10 px. The second must rebuild them from the same relative
// points, or the tip would stay at x = 300 instead of 150.
TEST_F(ArrowLineTest, ArrowShaftAndHeadsFollowTheSizeRatioAtEveryPaint) {
    for (LineType type : {LineType::SOLID_SINGLE, LineType::HOLLOW_DOUBLE}) {
        setBoard(1600, 900, 1600, 900);
        auto a = makeArrow(type, 10, rel(100, 100), rel(300, 100));
        (void)render(*a);
        EXPECT_NEAR(a->getStrokeSize(), 10, 1e-6);
        // The window halves: shaft and heads are painted 5 px wide, the heads sized for that width.
        setBoard(800, 450, 1600, 900);
        const QImage img = render(*a);
        EXPECT_NEAR(a->getStrokeSize(), 5, 1e-6);
        EXPECT_NEAR(a->headPaint.strokeWidth, 5, 1e-6);
        EXPECT_NEAR(a->headPath.boundingRect().right(), 150, 1e-6);
        // x = 100 is the middle of the halved shaft, clear of the heads at both ends.
        EXPECT_GT(alphaAt(img, 100, 51), 200) << LineTypes::toString(type).toStdString();
        EXPECT_EQ(alphaAt(img, 100, 54), 0) << LineTypes::toString(type).toStdString();
    }
}

// Assigning the field bypasses the clamp in modify(), so the paint step has to limit the value
// itself.
TEST_F(ArrowLineTest, AnAlphaWrittenOutOfRangeIsClampedWhenPainted) {
    struct Case {
        int alpha;
        int painted;
    };
    for (const Case c : {Case{300, 255}, {-5, 0}, {128, 128}}) {
        FGraphicLine line;
        line.points = {rel(100, 100), rel(300, 100)};
        line.setStrokeSize(10);
        line.alpha = c.alpha;  // as a record reader may set it
        auto arrow = makeArrow(LineType::SOLID_SINGLE, 10, rel(100, 100), rel(300, 100));
        arrow->alpha = c.alpha;
        for (FGraphic* g : {static_cast<FGraphic*>(&line), static_cast<FGraphic*>(arrow.get())}) {
            const QImage img = render(*g);
            // (200, 100) lies on the line and on the arrow's shaft, well before its head; one step
            // of rounding in the alpha is allowed.
            EXPECT_NEAR(alphaAt(img, 200, 100), c.painted, 1) << c.alpha << " type " << g->getType();
        }
    }
}

}  // namespace
