#include "graphic/pen/fountain_pen_with_speed.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "graphic/f_graphic_trace.h"
#include "model/f_global_data_manager.h"

namespace {

// Size ratio 1 and a 1000 x 1000 canvas: relative x 0.1 is pixel 100.
class FountainPenTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalDataManager::resetForTest();
        auto& g = GlobalDataManager::instance();
        g.drawerWidth = g.drawerHeight = g.boardWidth = g.boardHeight = 1000;
        pen.setCanvasSize(1000, 1000);
        pen.penWidth = 10;
    }
    void TearDown() override { GlobalDataManager::resetForTest(); }

    static PenPoint px(double x, double y, std::optional<double> pressure = std::nullopt) {
        return PenPoint(QPointF(x / 1000.0, y / 1000.0), 0, pressure);
    }

    // Runs the points through the pen as the trace's replay does.
    void stroke(const std::vector<PenPoint>& pts) {
        pen.resetPath();
        pen.clearLastToDrawPaths();
        for (size_t i = 0; i < pts.size(); ++i) {
            if (i == 0) {
                pen.moveTo(pts[i]);
            } else {
                pen.lineTo(pts[i]);
            }
        }
        pen.end();
    }

    FountainPenWithSpeed pen;
};

TEST_F(FountainPenTest, NibVerticesFollowWidthAndPressure) {
    struct Case {
        std::optional<double> pressure;
        double h;
    };
    const Case cases[] = {{std::nullopt, 5}, {0.0, 5}, {-1.0, 5}, {1.0, 5}, {0.5, 2.5}};
    for (const Case& c : cases) {
        const auto nib = pen.nibOf(px(100, 100, c.pressure));
        EXPECT_EQ(nib[0], QPointF(100 - c.h, 100 - c.h));
        EXPECT_NEAR(nib[1].x(), 100 - 0.65 * c.h, 1e-12);
        EXPECT_NEAR(nib[1].y(), 100 + 0.65 * c.h, 1e-12);
        EXPECT_NEAR(nib[2].x(), 100 + 0.15 * c.h, 1e-12);
        EXPECT_NEAR(nib[2].y(), 100 + 0.15 * c.h, 1e-12);
    }
    // The documented example, exactly.
    const auto nib = pen.nibOf(px(100, 100));
    EXPECT_EQ(nib[1], QPointF(96.75, 103.25));
    EXPECT_EQ(nib[2], QPointF(100.75, 100.75));
}

TEST_F(FountainPenTest, FacingEdgesSelectTheVertexPair) {
    const FountainPenWithSpeed::NibPoints a = pen.nibOf(px(100, 100));
    // Vertex i moves to the facing side of edge i (cross < 0) or to the other side.
    auto moved = [&](int mask) {
        FountainPenWithSpeed::NibPoints b;
        for (int i = 0; i < 3; ++i) {
            const QPointF e = a[(i + 1) % 3] - a[i];
            const QPointF perp(e.y(), -e.x());
            b[i] = a[i] + ((mask >> i) & 1 ? perp : -perp);
        }
        return b;
    };
    const std::pair<int, int> want[8] = {{-1, -1}, {0, 1}, {1, 2}, {0, 2}, {2, 0}, {2, 1}, {1, 0}, {2, 1}};
    for (int mask = 0; mask < 8; ++mask) {
        EXPECT_EQ(FountainPenWithSpeed::getSelectedLineIndex(a, moved(mask)), want[mask]) << mask;
    }
    EXPECT_EQ(FountainPenWithSpeed::getSelectedLineIndex(a, a), std::make_pair(-1, -1));  // no motion
    EXPECT_DOUBLE_EQ(FountainPenWithSpeed::getLineLength({0, 0}, {3, 4}), 5);
}

TEST_F(FountainPenTest, PiecesBuiltForOneTwoAndThreePoints) {
    stroke({px(100, 100)});
    EXPECT_EQ(pen.lastToDrawPaths.size(), 1);  // the rounded nib
    const DirtyRect nibBound = pen.moveTo(px(100, 100));
    EXPECT_DOUBLE_EQ(nibBound.left, 95);
    EXPECT_DOUBLE_EQ(nibBound.top, 95);

    // The only lineTo stores its nib; the end finds no pair: still just the nib.
    stroke({px(100, 100), px(140, 100)});
    EXPECT_EQ(pen.lastToDrawPaths.size(), 1);

    // Nib, one band to the midpoint nib, the tail to the last point.
    stroke({px(100, 100), px(140, 100), px(180, 100)});
    EXPECT_EQ(pen.lastToDrawPaths.size(), 3);
    const QRectF all = pen.path.boundingRect();
    EXPECT_NEAR(all.left(), 95, 1e-9);
    EXPECT_GE(all.right(), 180);
    EXPECT_LT(all.right(), 200);  // the tail rounds off just beyond the last point
}

TEST_F(FountainPenTest, DegenerateMovesBuildNothing) {
    pen.moveTo(px(100, 100));
    EXPECT_TRUE(pen.lineTo(px(140, 100)).isZero());
    const DirtyRect band = pen.lineTo(px(180, 100));
    EXPECT_FALSE(band.isZero());
    const qsizetype pieces = pen.lastToDrawPaths.size();
    // The same point again: the half-step has no motion, only the raw nib is replaced.
    EXPECT_TRUE(pen.lineTo(px(180, 100)).isZero());
    EXPECT_TRUE(pen.lineTo(px(180, 100)).isZero());
    EXPECT_EQ(pen.lastToDrawPaths.size(), pieces);

    // Width 0: every vertex coincides; only the empty first nib.
    pen.penWidth = 0;
    stroke({px(100, 100), px(140, 100), px(180, 120), px(220, 100)});
    EXPECT_EQ(pen.lastToDrawPaths.size(), 1);

    // A lineTo without a start begins the stroke instead of reading absent nibs.
    FountainPenWithSpeed fresh;
    fresh.setCanvasSize(1000, 1000);
    fresh.penWidth = 10;
    EXPECT_FALSE(fresh.lineTo(px(100, 100)).isZero());
    EXPECT_EQ(fresh.lastToDrawPaths.size(), 1);
    fresh.end();  // nothing to finish, and no crash
}

TEST_F(FountainPenTest, BandSideBendsWithACubicOnlyWhenItsCrossingIsFarFromTheNib) {
    // A right-angle turn: the band from the first nib to the midpoint nib runs D[0], D[1], then
    // bends towards N[0]. Its side lines cross 8.25 px from D[1] for 10 px steps (a cubic with
    // the nib corners D[1], D[0] as controls) but 2.25 px for 4 px steps (a quadratic through the
    // crossing, which Qt holds as a cubic with controls at 2/3 of the way).
    struct Case {
        double step;
        QPointF firstControl;
        std::optional<QPointF> secondControl;  // checked for the true cubic only
    };
    const Case cases[] = {{10, {96.75, 103.25}, QPointF(95, 95)},
                          {4, {96.75 + 2.0 / 3 * (99 - 96.75), 103.25}, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        stroke({px(100, 100), px(100 + c.step, 100), px(100 + c.step, 100 + c.step)});
        ASSERT_GE(pen.lastToDrawPaths.size(), 2);
        const QPainterPath& band = pen.lastToDrawPaths[1];
        ASSERT_GE(band.elementCount(), 5);
        EXPECT_EQ(QPointF(band.elementAt(0)), QPointF(95, 95));
        EXPECT_EQ(QPointF(band.elementAt(1)), QPointF(96.75, 103.25));
        ASSERT_EQ(band.elementAt(2).type, QPainterPath::CurveToElement);
        EXPECT_NEAR(band.elementAt(2).x, c.firstControl.x(), 1e-9);
        EXPECT_NEAR(band.elementAt(2).y, c.firstControl.y(), 1e-9);
        if (c.secondControl) {
            EXPECT_EQ(QPointF(band.elementAt(3)), *c.secondControl);
        }
    }
}

TEST_F(FountainPenTest, PressureNarrowsTheStroke) {
    stroke({px(100, 100), px(140, 100), px(180, 100), px(220, 100)});
    const double full = pen.path.boundingRect().height();
    stroke({px(100, 100, 0.5), px(140, 100, 0.5), px(180, 100, 0.5), px(220, 100, 0.5)});
    const double half = pen.path.boundingRect().height();
    EXPECT_NEAR(half, full / 2, 1e-6);
}

TEST_F(FountainPenTest, TraceFillsOverlappingPiecesWithoutHoles) {
    auto& g = GlobalDataManager::instance();
    g.isInfinity = true;  // canvas = drawer x cur / board = 1000 x 1000, ratio 1
    FGraphicTrace t;
    t.setCanvasSize(1000, 1000);
    t.setPen(PenType::FOUNTAINPEN_WITHSPEED);
    t.setPenColor(Qt::blue);
    t.setPenSize(16);
    // A zig-zag, so pieces, joints and the tail overlap.
    for (const QPointF& p : {QPointF(20, 50), QPointF(50, 40), QPointF(80, 60), QPointF(110, 40),
                             QPointF(140, 55), QPointF(170, 50)}) {
        t.addPoint(PenPoint(QPointF(p.x() / 1000.0, p.y() / 1000.0), 0, std::nullopt));
    }
    QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        t.draw(p);
    }
    // Neither a paint nor handing the points over makes a pen, with its pieces and path (a long
    // stroke would hold one path per point, a replayed page one pen per stroke).
    EXPECT_FALSE(t.pen);
    t.setPointList(t.points);
    EXPECT_FALSE(t.pen);
    // The stroke runs through the nibs at the midpoints of consecutive samples (which lie up and
    // left of their point); there, where pieces, joints and the tail overlap, it is solid.
    const QPointF poly[] = {{20, 50}, {50, 40}, {80, 60}, {110, 40}, {140, 55}, {170, 50}};
    EXPECT_EQ(img.pixel(17, 48), qRgba(0, 0, 255, 255));
    for (int s = 1; s + 1 < 6; ++s) {
        const QPointF q = (poly[s] + poly[s + 1]) / 2 + QPointF(-3, 0);
        EXPECT_EQ(img.pixel(q.toPoint()), qRgba(0, 0, 255, 255)) << q.x() << "," << q.y();
    }
    EXPECT_EQ(img.pixel(168, 48), qRgba(0, 0, 255, 255));  // the tail
    EXPECT_EQ(qAlpha(img.pixel(100, 90)), 0);
    EXPECT_EQ(qAlpha(img.pixel(5, 5)), 0);
}

}  // namespace

TEST_F(FountainPenTest, EndFillsTheTurnBeforeTheTailWhenTheLastPieceTurned) {
    // Straight on: every piece starts and ends on the same vertex pair, so the end adds the tail only.
    stroke({px(100, 100), px(140, 100), px(180, 100), px(220, 100)});
    EXPECT_EQ(pen.lastToDrawPaths.size(), 4);  // nib, two bands, tail

    // A right turn at the third point: the last piece starts on the pair facing right and ends on
    // the pair facing down, so the whole drawn nib (at the midpoint (180, 120)) is filled first.
    stroke({px(100, 100), px(140, 100), px(180, 100), px(180, 140)});
    ASSERT_EQ(pen.lastToDrawPaths.size(), 5);  // nib, two bands, turn triangle, tail
    EXPECT_EQ(std::make_pair(pen.startLineIndex0, pen.startLineIndex1), std::make_pair(0, 1));
    EXPECT_EQ(std::make_pair(pen.endLineIndex0, pen.endLineIndex1), std::make_pair(2, 0));
    const QRectF turn = pen.lastToDrawPaths[3].boundingRect();
    EXPECT_NEAR(turn.left(), 175, 1e-9);
    EXPECT_NEAR(turn.top(), 115, 1e-9);
    EXPECT_NEAR(turn.right(), 180.75, 1e-9);
    EXPECT_NEAR(turn.bottom(), 123.25, 1e-9);
}
