#include "graphic/polygon_graphic.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "graphic/f_graphic_hexagon.h"
#include "graphic/f_graphic_pentagon.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "graphic/f_graphic_shapes_fixture.h"
#include "graphic/f_graphic_triangle.h"
#include "graphic/segment_graphic.h"
#include "platform/wb_matrix.h"

namespace {

class PolygonTest : public ShapeGraphicTest {
protected:
    static FGraphicTrianglePtr triangle(FShapeTransparentType type) {
        auto t = std::make_shared<FGraphicTriangle>();
        t->setStrokeSize(2);
        t->transparentType = type;
        t->setTrianglePoint(rel(100, 100), rel(200, 300), rel(0, 300));
        return t;
    }
    // A hexagon spanning x 50..250, y 100..300.
    static FGraphicHexagonPtr hexagon(FShapeTransparentType type) {
        auto h = std::make_shared<FGraphicHexagon>();
        h->setStrokeSize(2);
        h->transparentType = type;
        h->setPathPoint(rel(100, 100), rel(200, 100), rel(250, 200), rel(200, 300), rel(100, 300),
                        rel(50, 200));
        return h;
    }
};

TEST_F(PolygonTest, EraserHitsByFillStyle) {
    struct Case {
        const char* name;
        QRectF rect;
        bool outline, filled;
    };
    const Case triangleCases[] = {
        {"wholly inside", QRectF(QPointF(90, 200), QPointF(110, 210)), false, true},
        {"around the whole shape", QRectF(QPointF(50, 50), QPointF(250, 350)), true, true},
        {"touching an edge at one point", QRectF(QPointF(150, 190), QPointF(160, 200)), true, true},
        {"outside", QRectF(QPointF(300, 300), QPointF(320, 320)), false, false},
    };
    const Case hexagonCases[] = {
        {"wholly inside", QRectF(QPointF(140, 190), QPointF(160, 210)), false, true},
        {"around the whole shape", QRectF(QPointF(0, 0), QPointF(300, 350)), true, true},
        {"straddling an edge", QRectF(QPointF(190, 90), QPointF(210, 110)), true, true},
        {"outside", QRectF(QPointF(300, 300), QPointF(320, 320)), false, false},
    };
    for (auto type : {FShapeTransparentType::fullyTransparent, FShapeTransparentType::semiTransparent,
                      FShapeTransparentType::solid}) {
        const bool filled = type != FShapeTransparentType::fullyTransparent;
        auto t = triangle(type);
        for (const auto& c : triangleCases) {
            EXPECT_EQ(t->intersectRegion(c.rect), filled ? c.filled : c.outline) << "triangle " << c.name;
        }
        auto h = hexagon(type);
        for (const auto& c : hexagonCases) {
            EXPECT_EQ(h->isTouchRectIntersectWithLine(c.rect), filled ? c.filled : c.outline)
                << "hexagon " << c.name;
        }
    }
    // The hexagon's crossing test never counts a rectangle edge lying along one of its edges.
    EXPECT_FALSE(SegmentGraphic::_intersectsWithEdge({100, 300}, {200, 300}, {120, 300}, {180, 300}));
}

TEST_F(PolygonTest, FillStylesPaintOutlineHalfAndOpaqueArea) {
    struct Case {
        FShapeTransparentType type;
        int centreAlphaMin, centreAlphaMax;
    };
    for (const Case c : {Case{FShapeTransparentType::fullyTransparent, 0, 0},
                         Case{FShapeTransparentType::semiTransparent, 120, 135},
                         Case{FShapeTransparentType::solid, 255, 255}}) {
        FGraphicQuadrilateral q;
        q.setStrokeColor(QColor(0, 0, 255));
        q.setStrokeSize(4);
        q.transparentType = c.type;
        q.setQuadrilateralPoint(rel(100, 100), rel(300, 100), rel(300, 300), rel(100, 300));
        const QImage img = render(q);
        const int centre = alphaAt(img, 200, 200);
        EXPECT_GE(centre, c.centreAlphaMin) << FShapeTransparentTypes::toString(c.type).toStdString();
        EXPECT_LE(centre, c.centreAlphaMax) << FShapeTransparentTypes::toString(c.type).toStdString();
        EXPECT_EQ(alphaAt(img, 100, 200), 255);  // the outline, or the opaque area's edge
        EXPECT_EQ(alphaAt(img, 350, 200), 0);
        if (c.type != FShapeTransparentType::fullyTransparent) {
            EXPECT_GE(img.pixelColor(200, 200).blue(), 250);
        }
    }
}

TEST_F(PolygonTest, BoundsGrowByTheOutlineAndTrackTheVertices) {
    auto t = triangle(FShapeTransparentType::fullyTransparent);
    expectRectNear(t->getBound(), DirtyRect(-5, 95, 205, 305));  // 2.5 widths, at once

    FGraphicQuadrilateral q;
    q.setStrokeSize(2);
    q.setQuadrilateralPoint(rel(0, 100), rel(200, 100), rel(200, 300), rel(0, 300));
    expectRectNear(q.getBound(), DirtyRect(-4, 96, 204, 304));  // 2 widths

    auto h = hexagon(FShapeTransparentType::fullyTransparent);
    EXPECT_EQ(h->getBound(), DirtyRect(-4, -4, 4, 4));  // not built before its first draw
    (void)render(*h);
    expectRectNear(h->getBound(), DirtyRect(46, 96, 254, 304));

    h->transformMatrix = WbMatrix::scaling(2, 2);
    expectRectNear(h->getBound(), DirtyRect(92, 192, 508, 608));  // mapped box, width x 2
}

TEST_F(PolygonTest, PropsAndModify) {
    FGraphicTriangle t;
    t.index = 2;
    EXPECT_EQ(t.getProps().dump(), R"({"index":2,"color":"#000000","fill":false,"alpha":255,"type":0})");
    FGraphicHexagon h;
    EXPECT_EQ(h.getProps().dump(), R"({"index":-1,"color":"#000000","alpha":255,"fill":false,"type":0})");

    t.modify({{"type", 1}, {"color", "#00BF50"}});
    EXPECT_EQ(t.transparentType, FShapeTransparentType::semiTransparent);
    EXPECT_EQ(t.strokePaint.color.rgba(), 0xFF00BF50u);
    EXPECT_EQ(t.fillPaint.color.rgba(), 0xFF00BF50u);
    EXPECT_EQ(t.semiFillPaint.color.rgba(), 0x7F00BF50u);

    t.modify({{"type", "2"}, {"color", 0xFF0000}});  // wrong kinds are ignored
    EXPECT_EQ(t.transparentType, FShapeTransparentType::semiTransparent);
    EXPECT_EQ(t.strokePaint.color.rgba(), 0xFF00BF50u);

    try {
        t.modify({{"index", 5}, {"type", 7}});
        ADD_FAILURE() << "type 7 accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unknown TransparencyType value: 7");
    }
    EXPECT_EQ(t.index, 2);  // nothing of a rejected map is applied
    EXPECT_THROW(t.setShapeType(3), std::invalid_argument);
}

TEST_F(PolygonTest, EveryPolygonOutlineFollowsTheSizeRatio) {
    const std::vector<std::function<std::shared_ptr<PolygonGraphic>()>> makers = {
        [] {
            auto t = std::make_shared<FGraphicTriangle>();
            t->setTrianglePoint(rel(100, 100), rel(300, 100), rel(100, 300));
            return t;
        },
        [] {
            auto q = std::make_shared<FGraphicQuadrilateral>();
            q->setQuadrilateralPoint(rel(100, 100), rel(300, 100), rel(300, 300), rel(100, 300));
            return q;
        },
        [] {
            auto p = std::make_shared<FGraphicPentagon>();
            p->setPentagonPoints(rel(100, 100), rel(300, 100), rel(300, 300), rel(200, 350), rel(100, 300));
            return p;
        },
        [] {
            auto h = std::make_shared<FGraphicHexagon>();
            h->setPathPoint(rel(100, 100), rel(300, 100), rel(300, 200), rel(300, 300), rel(100, 300),
                            rel(100, 200));
            return h;
        },
    };
    for (const auto& make : makers) {
        auto g = make();
        g->setStrokeSize(12);
        (void)render(*g);
        EXPECT_NEAR(g->getStrokeSize(), 12, 1e-6) << g->getType();
        setBoard(800, 450, 1600, 900);  // a window resize halves the size ratio
        const QImage img = render(*g);
        EXPECT_NEAR(g->getStrokeSize(), 6, 1e-6) << g->getType();
        EXPECT_EQ(alphaAt(img, 45, 100), 0) << g->getType();  // 5 px left of the 50 px edge
        EXPECT_GT(alphaAt(img, 48, 100), 200) << g->getType();
        setBoard(1600, 900, 1600, 900);
    }
    FGraphicHexagon never;  // no size given: a hairline, not a negative or stale width
    never.strokePaint.strokeWidth = 9;
    (void)render(never);
    EXPECT_EQ(never.getStrokeSize(), 0);
}

TEST_F(PolygonTest, CopyOfATransformedPolygonDrawsIdentically) {
    auto h = hexagon(FShapeTransparentType::semiTransparent);
    h->gid = QStringLiteral("g_7_XYZ_1");
    h->index = 4;
    h->setStrokeColor(QColor(200, 30, 30));
    h->transform(WbMatrix::rotation(0.4));
    h->transform(WbMatrix::translation(40, 10));
    h->transformEnd();
    auto c = std::dynamic_pointer_cast<FGraphicHexagon>(h->clone());
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->gid.startsWith(QStringLiteral("g_7_XYZ_1_c_")));
    EXPECT_EQ(c->getProps(), h->getProps());
    ASSERT_EQ(c->transformedPoints.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(c->transformedPoints[i].x(), h->transformedPoints[i].x(), 1e-12);
        EXPECT_NEAR(c->transformedPoints[i].y(), h->transformedPoints[i].y(), 1e-12);
    }
    EXPECT_EQ(render(*c), render(*h));

    auto t = triangle(FShapeTransparentType::solid);
    auto tc = std::dynamic_pointer_cast<FGraphicTriangle>(t->clone());
    ASSERT_TRUE(tc && tc->transformMatrix && tc->relativeMatrix);  // identity where the source had none
    EXPECT_EQ(render(*tc), render(*t));
}

TEST_F(PolygonTest, SelectionTestsUseTheTransformedVertices) {
    auto t = triangle(FShapeTransparentType::fullyTransparent);
    EXPECT_TRUE(t->intersect({100, 250}, {500, 500}));
    EXPECT_FALSE(t->intersect({-50, 200}, {250, 200}));  // crosses, both ends outside
    t->transform(WbMatrix::translation(500, 0));
    t->transformEnd();
    EXPECT_FALSE(t->intersect({100, 250}, {100, 250}));
    EXPECT_TRUE(t->intersect({600, 250}, {600, 250}));
    QPainterPath lasso;
    lasso.addRect(550, 50, 100, 100);  // holds the moved apex (600, 100)
    EXPECT_TRUE(t->intersectPath(lasso));
    QPainterPath inner;
    inner.addRect(580, 250, 20, 20);
    EXPECT_FALSE(t->intersectPath(inner));
}

}  // namespace

#include "graphic/f_graphic_app_generator.h"

namespace {

TEST(ShapeGraphicFactory, MakesEachShapeByItsTypeId) {
    for (int type : {9, 13, 12, 14, 16, 43, 45, 15}) {
        const FGraphicPtr g = FGraphicAppGenerator::generateGraphic(type);
        ASSERT_TRUE(g) << type;
        EXPECT_EQ(g->getType(), type);
        EXPECT_TRUE(g->gid.startsWith(QStringLiteral("g_")));
        EXPECT_TRUE(dynamic_cast<FAutoUpdateColorInterface*>(g.get())) << type;
    }
}

}  // namespace
