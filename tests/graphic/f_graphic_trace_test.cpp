#include "graphic/f_graphic_trace.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "graphic/f_graphic_app_generator.h"
#include "graphic/pen/line.h"
#include "graphic/pen/normal_bezier_pen.h"
#include "model/f_global_data_manager.h"
#include "platform/wb_matrix.h"

namespace {

// Drawer 800 x 450 on a 1600 x 900 board: size ratio 0.5, canvas 800 x 450.
class FGraphicTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalDataManager::resetForTest();
        auto& g = GlobalDataManager::instance();
        g.drawerWidth = 800;
        g.drawerHeight = 450;
        g.boardWidth = 1600;
        g.boardHeight = 900;
    }
    void TearDown() override { GlobalDataManager::resetForTest(); }

    // A pen point at drawer pixel (x, y).
    static PenPoint px(double x, double y, qint64 t = 0) {
        return PenPoint(QPointF(x / 800.0, y / 450.0), t);
    }

    static FGraphicTracePtr trace(const std::vector<QPointF>& pixels, PenType kind = PenType::NORMALPEN,
                                  double size = 10) {
        auto t = std::make_shared<FGraphicTrace>();
        t->gid = QStringLiteral("T1");
        t->setCanvasSize(1600, 900);
        t->setPen(kind);
        t->setPenColor(Qt::black);
        t->setPenSize(size);
        QList<PenPoint> list;
        for (const QPointF& p : pixels) list.append(px(p.x(), p.y()));
        t->setPointList(list);
        t->setTransformedPointList();
        return t;
    }

    static QImage paint(FGraphic& g, int w = 200, int h = 200) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        g.draw(p);
        return img;
    }

    // Pixels of a paint clipped to `clip` that differ from the whole paint `whole` inside the clip,
    // or are painted outside it.
    static int clippedDifference(FGraphic& g, const QImage& whole, const QRect& clip) {
        QImage part(whole.size(), QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::transparent);
        {
            QPainter p(&part);
            p.setClipRect(clip);
            g.draw(p);
        }
        int differ = 0;
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x) {
                const QRgb want = clip.contains(x, y) ? whole.pixel(x, y) : 0u;
                differ += part.pixel(x, y) != want;
            }
        }
        return differ;
    }

    struct El {
        QPainterPath::ElementType type;
        double x, y;
    };
    static void expectElements(const QPainterPath& path, const std::vector<El>& want) {
        ASSERT_EQ(path.elementCount(), static_cast<int>(want.size()));
        for (int i = 0; i < path.elementCount(); ++i) {
            const auto e = path.elementAt(i);
            EXPECT_EQ(e.type, want[i].type) << i;
            EXPECT_NEAR(e.x, want[i].x, 1e-9) << i;
            EXPECT_NEAR(e.y, want[i].y, 1e-9) << i;
        }
    }
};

using ET = QPainterPath::ElementType;

TEST_F(FGraphicTraceTest, BezierPathRunsMidpointToMidpointWithHandComputedControls) {
    // A(0,0) B(10,0) C(10,10): line to mid(A,B), cubic to mid(B,C) bent towards B, line to C.
    auto t = trace({{0, 0}, {10, 0}, {10, 10}});
    expectElements(t->strokePath(), {{ET::MoveToElement, 0, 0},
                                     {ET::LineToElement, 5, 0},
                                     {ET::CurveToElement, 7.5, 0},
                                     {ET::CurveToDataElement, 10, 2.5},
                                     {ET::CurveToDataElement, 10, 5},
                                     {ET::LineToElement, 10, 10}});

    // Two points: straight to the midpoint, then straight on to the second point; no curve.
    auto two = trace({{0, 0}, {20, 10}});
    expectElements(two->strokePath(),
                   {{ET::MoveToElement, 0, 0}, {ET::LineToElement, 10, 5}, {ET::LineToElement, 20, 10}});

    // Four points: the second cubic starts where the first ended.
    auto four = trace({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const QPainterPath p4 = four->strokePath();
    ASSERT_EQ(p4.elementCount(), 9);
    EXPECT_EQ(p4.elementAt(5).type, ET::CurveToElement);
    EXPECT_EQ(QPointF(p4.elementAt(5)), QPointF(10, 7.5));  // mid(mid(B,C), C)
    EXPECT_EQ(QPointF(p4.elementAt(6)), QPointF(7.5, 10));  // mid(C, mid(C,D))
    EXPECT_EQ(QPointF(p4.elementAt(7)), QPointF(5, 10));
    EXPECT_EQ(QPointF(p4.elementAt(8)), QPointF(0, 10));
}

TEST_F(FGraphicTraceTest, OnePointStrokeIsPaintedAsARoundDot) {
    auto t = trace({{50, 50}}, PenType::NORMALPEN, 20);  // 10 px wide after the ratio
    const QImage img = paint(*t);
    EXPECT_EQ(qAlpha(img.pixel(50, 50)), 255);
    EXPECT_GT(qAlpha(img.pixel(53, 50)), 200);
    EXPECT_EQ(qAlpha(img.pixel(57, 50)), 0);
    EXPECT_EQ(qAlpha(img.pixel(54, 54)), 0);  // round, not square
}

TEST_F(FGraphicTraceTest, PaintingReplaysPointsWithStickySizeColourAndAlpha) {
    auto t = std::make_shared<FGraphicTrace>();
    t->setCanvasSize(1600, 900);
    t->setPenSize(3);
    t->setPenSize(8);
    EXPECT_EQ(t->basePenSize, 3);
    EXPECT_DOUBLE_EQ(t->livePen().penWidth, 4);  // the latest call still sets the live width

    t->setPen(PenType::NORMALPEN);
    EXPECT_EQ(t->basePenSize, 3);
    EXPECT_DOUBLE_EQ(t->livePen().penWidth, 0);

    t->setPenColor(QColor(255, 0, 0));
    t->modify(ordered_json{{"alpha", 127}});
    t->addPoint(px(20, 100.5));
    t->addPoint(px(180, 100.5));
    const QImage img = paint(*t);
    EXPECT_DOUBLE_EQ(t->paintWidth(), 1.5);  // 3 x 0.5, what the paint uses
    const QRgb mid = img.pixel(100, 100);
    EXPECT_NEAR(qAlpha(mid), 127, 2);
    EXPECT_EQ(qGreen(mid), 0);
    EXPECT_EQ(qAlpha(img.pixel(100, 103)), 0);
    EXPECT_EQ(t->getGraphicColor(), qRgba(255, 0, 0, 255));  // painting leaves the colour alone

    t->visible = false;
    EXPECT_EQ(qAlpha(paint(*t).pixel(100, 100)), 0);
}

TEST_F(FGraphicTraceTest, BoundsGrowByThePenWidthOrTwoAndFollowTheTransform) {
    auto bezier = trace({{10, 20}, {110, 20}, {110, 70}}, PenType::NORMALPEN, 8);  // width 4
    const DirtyRect b = bezier->getBound();
    EXPECT_DOUBLE_EQ(b.left, 6);
    EXPECT_DOUBLE_EQ(b.top, 16);
    EXPECT_DOUBLE_EQ(b.right, 114);
    EXPECT_DOUBLE_EQ(b.bottom, 74);

    bezier->transform(WbMatrix::translation(100, 50));
    EXPECT_EQ(bezier->getBound(), DirtyRect(106, 66, 214, 124));

    auto fountain = trace({{50, 50}}, PenType::FOUNTAINPEN_WITHSPEED, 20);  // nib h = 5
    const DirtyRect f = fountain->getBound();
    EXPECT_NEAR(f.left, 50 - 5 - 2, 1e-9);
    EXPECT_NEAR(f.top, 50 - 5 - 2, 1e-9);
    EXPECT_NEAR(f.bottom, 50 + 0.65 * 5 + 2, 1e-9);

    auto empty = std::make_shared<FGraphicTrace>();
    empty->release();
    EXPECT_EQ(empty->getBound(), DirtyRect(0, 0, 0, 0));
}

// The bound is measured from the segments without building the path; it must be the path's own
// exact box (a cubic's extremes, not its control points), for dots, short strokes and wild ones.
TEST_F(FGraphicTraceTest, BezierBoundIsTheExactBoxOfThePathItPaints) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coordinate(0, 200);
    for (int n : {1, 2, 3, 4, 7, 30, 300}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<QPointF> pixels;
            for (int i = 0; i < n; ++i) pixels.emplace_back(coordinate(rng), coordinate(rng));
            auto t = trace(pixels, PenType::NORMALPEN, 8);  // width 4
            const QRectF path = t->strokePath().boundingRect();
            const DirtyRect b = t->getBound();
            SCOPED_TRACE(testing::Message() << n << " points, round " << round);
            EXPECT_NEAR(b.left, path.left() - 4, 1e-9);
            EXPECT_NEAR(b.top, path.top() - 4, 1e-9);
            EXPECT_NEAR(b.right, path.right() + 4, 1e-9);
            EXPECT_NEAR(b.bottom, path.bottom() + 4, 1e-9);
        }
    }
}

TEST_F(FGraphicTraceTest, EraserRectangleHitsNeedStrictOverlapOfSegmentBoxes) {
    // Segments (20,20)-(60,20) and (60,20)-(60,80).
    auto t = trace({{20, 20}, {60, 20}, {60, 80}});
    struct Case {
        QPointF a, b;
        bool hit;
    };
    const Case cases[] = {
        {{30, 10}, {40, 30}, true},   // straddles the horizontal segment
        {{50, 40}, {70, 50}, true},   // straddles the vertical one
        {{30, 20}, {40, 10}, false},  // touches the horizontal segment's box along its edge only
        {{0, 0}, {20, 20}, false},    // touches a corner
        {{100, 100}, {120, 120}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(t->intersect(c.a, c.b), c.hit) << c.a.x() << "," << c.a.y();

    t->visible = false;
    EXPECT_FALSE(t->intersect({30, 10}, {40, 30}));
    // The test is on boxes: far from a diagonal line but inside its box still hits.
    auto diagonal = trace({{0, 0}, {100, 100}});
    EXPECT_TRUE(diagonal->intersect({60, 10}, {80, 30}));
    auto single = trace({{30, 20}});
    EXPECT_FALSE(single->intersect({0, 0}, {100, 100}));
}

TEST_F(FGraphicTraceTest, LassoTestsTransformedPointsEvenWhenHidden) {
    auto t = trace({{20, 20}, {60, 20}});
    QPainterPath lasso;
    lasso.addRect(QRectF(50, 10, 20, 20));
    EXPECT_TRUE(t->intersectPath(lasso));
    t->visible = false;
    EXPECT_TRUE(t->intersectPath(lasso));  // the caller checks visibility

    t->visible = true;
    t->transform(WbMatrix::translation(100, 0));
    t->transformEnd();
    EXPECT_FALSE(t->intersectPath(lasso));
    QPainterPath moved;
    moved.addRect(QRectF(150, 10, 20, 20));
    EXPECT_TRUE(t->intersectPath(moved));
    EXPECT_TRUE(t->intersect({150, 10}, {170, 30}));

    t->release();
    EXPECT_FALSE(t->intersectPath(moved));
    EXPECT_FALSE(t->intersect({150, 10}, {170, 30}));
}

TEST_F(FGraphicTraceTest, TransformEndCopesWithATransformedListShorterThanThePoints) {
    auto t = std::make_shared<FGraphicTrace>();
    t->setCanvasSize(1600, 900);
    t->setPointList({px(10, 10), px(20, 10), px(30, 10)});  // no setTransformedPointList
    EXPECT_EQ(t->transformedPoint(2), t->points[2].point);
    t->transform(WbMatrix::translation(40, 20));
    t->transformEnd();
    ASSERT_EQ(t->transformedPointList().size(), 3u);
    EXPECT_NEAR(t->transformedPoint(2).x() * 800, 70, 1e-9);
    EXPECT_NEAR(t->transformedPoint(2).y() * 450, 30, 1e-9);
    EXPECT_NEAR(t->points[2].point.x() * 800, 30, 1e-9);  // the points themselves stay

    // Hidden traces keep their hit points.
    t->visible = false;
    t->transform(WbMatrix::translation(100, 0));
    t->transformEnd();
    EXPECT_NEAR(t->transformedPoint(2).x() * 800, 70, 1e-9);
}

TEST_F(FGraphicTraceTest, CloneIsAFinishedCopyWithItsOwnIdentity) {
    auto src = trace({{10, 10}, {50, 10}, {50, 50}}, PenType::PRESSURES, 6);
    src->setPenColor(QColor(0x12, 0x34, 0x56));
    src->modify(ordered_json{{"alpha", 200}, {"index", 7}});

    auto plain = std::dynamic_pointer_cast<FGraphicTrace>(src->clone());
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->gid.startsWith("T1_c_"));
    EXPECT_EQ(plain->kind, FGraphic::kindFinishedTrace);
    ASSERT_TRUE(plain->transformMatrix.has_value());
    EXPECT_EQ(*plain->transformMatrix, glm::dmat4(1.0));
    EXPECT_FALSE(plain->hasBezierPen());
    EXPECT_EQ(plain->basePenSize, 6);
    EXPECT_EQ(plain->alpha, 200);
    EXPECT_EQ(plain->index, 7);
    EXPECT_EQ(plain->getPenColor().rgb(), QColor(0x12, 0x34, 0x56).rgb());
    ASSERT_EQ(plain->points.size(), 3);

    src->transform(WbMatrix::translation(80, 0));
    src->transformEnd();
    auto moved = std::dynamic_pointer_cast<FGraphicTrace>(src->clone());
    ASSERT_EQ(moved->transformedPointList().size(), 3u);
    EXPECT_NEAR(moved->transformedPoint(0).x() * 800, 90, 1e-9);
    EXPECT_NEAR(moved->points[0].point.x() * 800, 10, 1e-9);
    // Separate lists: changing the clone leaves the source alone.
    moved->release();
    EXPECT_EQ(src->points.size(), 3);
}

TEST_F(FGraphicTraceTest, PropsAndModify) {
    auto t = trace({{10, 10}, {20, 20}});
    t->setPenColor(QColor(0xAB, 0xCD, 0xEF));
    t->index = 3;
    EXPECT_EQ(t->getProps().dump(), R"({"index":3,"color":"#ABCDEF","alpha":255})");

    t->modify(ordered_json{{"color", "#102030"}, {"alpha", 64}});
    EXPECT_EQ(t->getGraphicColor(), qRgba(0x10, 0x20, 0x30, 255));
    EXPECT_EQ(t->alpha, 64);

    // A non-integer alpha is refused as a whole: neither key is applied.
    EXPECT_THROW(t->modify(ordered_json{{"color", "#FFFFFF"}, {"alpha", "x"}}), std::invalid_argument);
    EXPECT_THROW(t->modify(ordered_json{{"alpha", 1.5}}), std::invalid_argument);
    EXPECT_EQ(t->getGraphicColor(), qRgba(0x10, 0x20, 0x30, 255));
    EXPECT_EQ(t->alpha, 64);
    // Colours of other kinds are ignored.
    t->modify(ordered_json{{"color", 5}});
    EXPECT_EQ(t->getGraphicColor(), qRgba(0x10, 0x20, 0x30, 255));

    t->setGraphicColor(qRgba(1, 2, 3, 255));
    EXPECT_EQ(t->getPenColor(), QColor(1, 2, 3));
}

TEST_F(FGraphicTraceTest, PenKindsAndCodes) {
    struct Case {
        long long code;
        PenType type;
        bool bezier;
    };
    const Case cases[] = {{0, PenType::FUNTAINPEN, false}, {1, PenType::FUNTAINPEN, false},
                          {2, PenType::NORMALPEN, true},   {3, PenType::FOUNTAINPEN_WITHSPEED, false},
                          {4, PenType::PRESSURES, false},  {9, PenType::FUNTAINPEN, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(PenTypes::fromInt(c.code), c.type) << c.code;
        FGraphicTrace t;
        t.setPen(PenTypes::fromInt(c.code));
        EXPECT_EQ(t.hasBezierPen(), c.bezier) << c.code;
        EXPECT_EQ(t.paint().style, c.bezier ? WbPaint::Style::Stroke : WbPaint::Style::Fill);
        EXPECT_EQ(dynamic_cast<NormalBezierPen*>(&t.livePen()) != nullptr, c.bezier) << c.code;
    }
    // The factory makes a fresh trace for type 1.
    auto made = std::dynamic_pointer_cast<FGraphicTrace>(FGraphicAppGenerator::generateGraphic(1));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getType(), 1);
    EXPECT_TRUE(made->hasBezierPen());
    EXPECT_EQ(made->alpha, 255);
    EXPECT_EQ(made->basePenSize, -1);
}

TEST_F(FGraphicTraceTest, ALongStrokeIsPaintedPieceByPieceAsOnePathWouldBe) {
    // 1,000 points: four pieces. The picture covers what the whole path painted at once covers (the
    // fountain's pieces may fill more: one path's winding cancels where pieces turn back), the
    // bound holds the whole stroke, and no path of the whole stroke stays behind.
    for (const PenType kind : {PenType::NORMALPEN, PenType::FOUNTAINPEN_WITHSPEED}) {
        auto t = trace({}, kind, 12);
        QList<PenPoint> list;
        for (int i = 0; i < 1000; ++i) list.append(px(10 + (i * 7) % 180, 100 + 60 * std::sin(i * 0.1)));
        t->setPointList(list);
        const QImage pieces = paint(*t);
        EXPECT_FALSE(t->pen);

        // The same stroke built in one path by a fresh pen.
        auto whole = trace({}, kind, 12);
        Pen& pen = whole->livePen();
        pen.keepPieces = false;
        for (qsizetype i = 0; i < t->points.size(); ++i) {
            if (i == 0) {
                pen.moveTo(t->points[i]);
            } else {
                pen.lineTo(t->points[i]);
            }
        }
        pen.end();
        QImage one(200, 200, QImage::Format_ARGB32_Premultiplied);
        one.fill(Qt::transparent);
        {
            QPainter p(&one);
            whole->paint().drawPath(p, pen.path);
        }
        int painted = 0, differ = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                const int a = qAlpha(one.pixel(x, y));
                if (a > 0) ++painted;
                if (a - qAlpha(pieces.pixel(x, y)) > 64) ++differ;
            }
        }
        EXPECT_GT(painted, 1000);
        EXPECT_LT(differ, painted / 200) << static_cast<int>(kind);
        const double grow = t->hasBezierPen() ? t->paintWidth() : 2.0;
        const QRectF box = pen.path.boundingRect().adjusted(-grow, -grow, grow, grow);
        const DirtyRect b = t->getBound();
        EXPECT_NEAR(b.left, box.left(), 1e-6);
        EXPECT_NEAR(b.top, box.top(), 1e-6);
        EXPECT_NEAR(b.right, box.right(), 1e-6);
        EXPECT_NEAR(b.bottom, box.bottom(), 1e-6);
    }
}

TEST(LineTest, CrossPointsOfInfiniteLinesAndOnThisSegment) {
    const Line horizontal({0, 0}, {10, 0});
    EXPECT_FALSE(horizontal.getCrossPoint(Line({0, 5}, {10, 5})));  // parallel
    const auto c = horizontal.getCrossPoint(Line({4, -3}, {4, 3}));
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, QPointF(4, 0));
    // The other line's extent does not matter; this line's does, strictly.
    EXPECT_TRUE(horizontal.getCrossOnLine(Line({4, 20}, {4, 30})));
    EXPECT_FALSE(horizontal.getCrossOnLine(Line({10, -3}, {10, 3})));  // at an end point
    EXPECT_FALSE(horizontal.getCrossOnLine(Line({15, -3}, {15, 3})));  // beyond it
    const auto skew = Line({0, 0}, {10, 10}).getCrossPoint(Line({0, 10}, {10, 0}));
    ASSERT_TRUE(skew);
    EXPECT_NEAR(skew->x(), 5, 1e-12);
    EXPECT_NEAR(skew->y(), 5, 1e-12);
}

}  // namespace

TEST_F(FGraphicTraceTest, LivePensEndAtThePointerUpPointOnlyWithTheBezierPenAndAFinishedStrokeKeepsNone) {
    // A live stroke fed through its pen as the freehand action does.
    auto live = [](PenType kind) {
        auto t = trace({}, kind);
        for (const PenPoint& p : {px(0, 0), px(20, 0), px(40, 0), px(60, 0)}) t->addPoint(p);
        t->moveTo(px(0, 0));
        t->livePen().lineTo(px(20, 0));
        t->livePen().lineTo(px(40, 0));
        t->livePen().lineTo(px(60, 0));
        return t;
    };
    const PenPoint up = px(80, 10);

    // Bezier: the pointer-up point closes the path; without one the path ends at its last point.
    auto withUp = live(PenType::NORMALPEN);
    auto& bezier = dynamic_cast<NormalBezierPen&>(withUp->livePen());
    bezier.endWithPoint(up);
    const QPainterPath& a = bezier.path;
    EXPECT_EQ(a.elementAt(a.elementCount() - 1).type, ET::LineToElement);
    EXPECT_EQ(a.currentPosition(), QPointF(80, 10));
    // Only the path changed: a later live step still continues from the last input point.
    EXPECT_EQ(bezier.lastPoint->point, QPointF(60, 0));

    auto withoutUp = live(PenType::NORMALPEN);
    withoutUp->livePen().end();
    EXPECT_EQ(withoutUp->livePen().path.currentPosition(), QPointF(60, 0));

    // Fountain: the tail is built from the nibs alone, so the pointer-up point changes nothing.
    auto fountainUp = live(PenType::FOUNTAINPEN_WITHSPEED);
    auto fountainPlain = live(PenType::FOUNTAINPEN_WITHSPEED);
    const qsizetype before = fountainUp->livePen().lastToDrawPaths.size();
    fountainUp->livePen().endWithPoint(up);
    fountainPlain->livePen().end();
    EXPECT_GT(fountainUp->livePen().lastToDrawPaths.size(), before);  // the tail was added
    EXPECT_EQ(fountainUp->livePen().path, fountainPlain->livePen().path);
    EXPECT_LT(fountainUp->livePen().path.boundingRect().bottom(), 10);

    // Finishing the stroke drops its pen; bound and paint come from the points as before.
    for (const PenType kind : {PenType::NORMALPEN, PenType::FOUNTAINPEN_WITHSPEED}) {
        auto t = live(kind);
        auto finished = trace({{0, 0}, {20, 0}, {40, 0}, {60, 0}}, kind);
        t->end(up);
        EXPECT_FALSE(t->pen);
        EXPECT_EQ(t->getBound(), finished->getBound());
        EXPECT_EQ(paint(*t), paint(*finished));
    }
}

TEST_F(FGraphicTraceTest, AClippedPaintGivesInsideTheClipThePixelsOfAWholePaintWithEitherPen) {
    // Zig-zags, a straight horizontal run, and a stroke under a rotating transform; a clip slides over
    // each in steps of a few pixels.
    std::vector<std::vector<QPointF>> shapes;
    shapes.push_back({{20, 40}, {60, 90}, {95, 30}, {140, 120}, {150, 60}});
    std::vector<QPointF> flat;
    for (int i = 0; i < 9; ++i) flat.push_back({30.0 + i * 12.5, 100.25});
    shapes.push_back(flat);
    for (const PenType kind : {PenType::NORMALPEN, PenType::FOUNTAINPEN_WITHSPEED}) {
        for (std::size_t s = 0; s < shapes.size() + 1; ++s) {
            auto t = trace(shapes[std::min(s, shapes.size() - 1)], kind, 7);
            if (s == shapes.size()) {
                t->setTransformMatrix(WbMatrix::translation(100, 100) * WbMatrix::rotation(0.4) *
                                      WbMatrix::scaling(1.3, 0.8) * WbMatrix::translation(-100, -100));
            }
            const QImage whole = paint(*t);
            for (int left = 0; left < 190; left += 7) {
                const QRect clip(left, 35 + left % 11, 13, 80);
                EXPECT_EQ(clippedDifference(*t, whole, clip), 0)
                    << "pen " << static_cast<int>(kind) << ", shape " << s << ", clip at " << left;
            }
        }
    }
}

namespace {

TEST_F(FGraphicTraceTest, AVeryLongStrokeIsCutIntoPiecesWhereverTheClipIs) {
    // An opaque stroke long enough to be painted in several pieces, over and over the same place:
    // where two pieces meet, their edge pixels are blended twice, so a clipped paint must cut its
    // pieces at the same points as a whole paint, whatever part of the outline the clip keeps.
    auto t = trace({}, PenType::NORMALPEN, 9);
    QList<PenPoint> list;
    for (int i = 0; i < 9000; ++i) list.append(px(20 + (i * 7) % 160, 100 + 70 * std::sin(i * 0.1)));
    t->setPointList(list);
    const QImage whole = paint(*t);
    for (const QRect clip : {QRect(0, 0, 200, 100), QRect(60, 20, 50, 160), QRect(150, 120, 50, 80)}) {
        EXPECT_EQ(clippedDifference(*t, whole, clip), 0) << clip.x() << "," << clip.y();
    }
}

TEST_F(FGraphicTraceTest, AClippedPaintOfLongSegmentsTurningOutsideTheClipEqualsAWholePaint) {
    // Long segments that turn back outside the clip: a paint clipped beside a turn replays only the
    // segments near the clip, yet the segment running from the turn into the clip must keep the
    // outline it has in the whole stroke (its join there), not that of a stroke starting at the turn
    // with a cap: the edges of the two differ along the whole segment by a fraction of a pixel.
    const std::vector<std::vector<QPointF>> shapes = {
        {{10, 10}, {185, 45}, {30, 58}},
        {{10, 100}, {190, 110}, {20, 125}},
        {{190, 5}, {10, 20}, {190, 40}, {10, 60}, {190, 80}},
    };
    for (const auto& points : shapes) {
        for (const double size : {3.0, 7.0}) {
            auto t = trace(points, PenType::NORMALPEN, size);
            const QImage whole = paint(*t);
            int differ = 0;
            for (int left = 0; left < 150; left += 3) {
                differ += clippedDifference(*t, whole, QRect(left, 0, 40, 200));
            }
            EXPECT_EQ(differ, 0) << "from " << points.front().x() << "," << points.front().y() << ", size "
                                 << size;
        }
    }
}

}  // namespace
