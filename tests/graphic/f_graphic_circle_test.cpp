/*
 * Checks how circles and capsules are hit, bounded, transformed, painted and cloned. Shapes are
 * placed in fractions of a 1600 x 900 board while eraser rectangles, lassos and expected bounds
 * are in pixels, so transformed fields are multiplied by 1600 or 900 before they are compared. A
 * circle builds its path while drawing, so its bound is read after a render, whereas a capsule has
 * its bound at once. The transformed fields are read after transformEnd has closed the preceding
 * transform calls.
 */
#include "graphic/f_graphic_circle.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "graphic/f_graphic_capsule.h"
#include "graphic/f_graphic_shapes_fixture.h"
#include "platform/wb_matrix.h"

namespace {

class CircleCapsuleTest : public ShapeGraphicTest {
protected:
    // Radius 50 px around (200, 200).
    static FGraphicCirclePtr circle(FShapeTransparentType type) {
        auto c = std::make_shared<FGraphicCircle>();
        c->setStrokeSize(2);
        c->transparentType = type;
        // The radius comes first and is a fraction of the board height; x is a fraction of the
        // width and y of the height.
        c->setCircle(50.0 / 900.0, 200.0 / 1600.0, 200.0 / 900.0);
        return c;
    }
    // 100 x 60 px from (150, 170).
    static FGraphicCapsulePtr capsule(FShapeTransparentType type) {
        auto c = std::make_shared<FGraphicCapsule>();
        c->setStrokeSize(2);
        c->transparentType = type;
        c->setCapsuleRect(QRectF(rel(150, 170), rel(250, 230)));
        return c;
    }
};

TEST_F(CircleCapsuleTest, EraserHitsStraddlingOrCoveringRectanglesAndFilledInteriors) {
    // outline is the expected hit for a hollow shape, filled the one for a semi-transparent or
    // solid shape, so one table serves all three types.
    struct Case {
        const char* name;
        QRectF rect;
        bool outline, filled;
    };
    // Testing corners alone would miss the bulge case: (248, 180) is about 52 px from the centre,
    // beyond the radius of 50, yet the circle reaches x = 250 at y = 200.
    const Case circleCases[] = {
        {"small, wholly inside", QRectF(195, 195, 10, 10), false, true},
        {"straddling the outline", QRectF(245, 195, 10, 10), true, true},
        {"covering the whole circle", QRectF(100, 100, 200, 200), true, true},
        {"across the bulge, no corner inside", QRectF(248, 180, 22, 40), true, true},
        {"outside", QRectF(300, 300, 10, 10), false, false},
    };
    const Case capsuleCases[] = {
        {"small, wholly inside", QRectF(195, 195, 10, 10), false, true},
        {"straddling the outline", QRectF(245, 195, 10, 10), true, true},
        {"covering the whole capsule", QRectF(100, 100, 200, 200), true, true},
        {"outside", QRectF(300, 300, 10, 10), false, false},
    };
    for (auto type : {FShapeTransparentType::fullyTransparent, FShapeTransparentType::semiTransparent,
                      FShapeTransparentType::solid}) {
        const bool filled = type != FShapeTransparentType::fullyTransparent;
        auto c = circle(type);
        for (const auto& k : circleCases) {
            EXPECT_EQ(c->intersectRegion(k.rect), filled ? k.filled : k.outline) << "circle " << k.name;
        }
        auto p = capsule(type);
        for (const auto& k : capsuleCases) {
            EXPECT_EQ(p->isTouchRectIntersectWithLine(k.rect), filled ? k.filled : k.outline)
                << "capsule " << k.name;
        }
    }
    FGraphicCircle empty;  // radius 0: nothing to hit
    EXPECT_FALSE(empty.intersectRegion(QRectF(-5, -5, 10, 10)));
    QPainterPath square;
    square.addRect(0, 0, 10, 10);
    EXPECT_EQ(FGraphicCircle::countRectCornersInPath(QRectF(5, 5, 10, 10), square), 1);
}

TEST_F(CircleCapsuleTest, CapsuleCornersAreAFifthOfTheShorterSide) {
    // Both orientations have a shorter side of 40, so the radius 40 / 5 = 8 must come from the
    // smaller side and not from a fixed one.
    for (const QRectF px : {QRectF(100, 100, 100, 40), QRectF(100, 100, 40, 100)}) {
        FGraphicCapsule c;
        c.transparentType = FShapeTransparentType::solid;
        c.setCapsuleRect(QRectF(rel(px.left(), px.top()), rel(px.right(), px.bottom())));
        const QImage img = render(c);
        // Corner radius 8: (101, 101) is cut off, (104, 104) is inside.
        EXPECT_EQ(alphaAt(img, 101, 101), 0);
        // From the corner arc's centre (108, 108), this point is about 5.7 px away, under 8, while
        // (101, 101) is about 9.9 px away.
        EXPECT_EQ(alphaAt(img, 104, 104), 255);
        EXPECT_EQ(alphaAt(img, int(px.center().x()), int(px.center().y())), 255);
    }
}

TEST_F(CircleCapsuleTest, BoundsAndTransforms) {
    auto c = circle(FShapeTransparentType::fullyTransparent);
    // Until the first draw only the stroke margin of 2 around the origin is reported; afterwards
    // the bound runs from 200 - 50 - 2 = 148 to 200 + 50 + 2 = 252.
    expectRectNear(c->getBound(), DirtyRect(-2, -2, 2, 2));  // the path is built when drawn
    (void)render(*c);
    expectRectNear(c->getBound(), DirtyRect(148, 148, 252, 252));

    auto p = capsule(FShapeTransparentType::fullyTransparent);
    expectRectNear(p->getBound(), DirtyRect(148, 168, 252, 232));  // built at once
    // Later matrices apply after earlier ones, so these three turn the capsule about its own
    // centre (200, 200) instead of the origin.
    p->transform(WbMatrix::translation(-200, -200));
    p->transform(WbMatrix::rotation(M_PI / 4));
    p->transform(WbMatrix::translation(200, 200));
    p->transformEnd();
    // The upright box around the rotated 100 x 60 capsule: half-extent (100 + 60) / (2 sqrt 2).
    const double half = 160.0 / (2 * std::sqrt(2.0));
    EXPECT_NEAR(p->transformedRect.left() * 1600, 200 - half, 1e-9);
    EXPECT_NEAR(p->transformedRect.bottom() * 900, 200 + half, 1e-9);

    // Scaling about the origin moves the centre from x = 200 to 400 and stretches the shape over x
    // 300 to 500, so the old centre becomes a miss.
    c->transform(WbMatrix::scaling(2, 1));
    c->transformEnd();
    EXPECT_NEAR(c->transformedCenterX * 1600, 400, 1e-9);
    EXPECT_NEAR(c->transformedRadius * 900, 100, 1e-9);  // the larger axis scale
    EXPECT_TRUE(c->intersect({480, 200}, {480, 200}));
    EXPECT_FALSE(c->intersect({200, 200}, {200, 200}));
    QPainterPath lasso;
    // This lasso lies wholly inside the unfilled circle, around its centre, so it selects without
    // crossing the outline.
    lasso.addRect(390, 190, 20, 20);
    EXPECT_TRUE(c->intersectPath(lasso));
}

TEST_F(CircleCapsuleTest, OutlinesFollowTheSizeRatio) {
    FGraphicCircle c;
    c.setStrokeSize(10);
    c.setCircle(50.0 / 900.0, 200.0 / 1600.0, 200.0 / 900.0);
    (void)render(c);
    // Halving the board after a first render makes the next one rebuild path and stroke: 50 / 900
    // * 450 = 25 and 10 / 2 = 5.
    setBoard(800, 450, 1600, 900);
    const QImage img = render(c);
    // Now radius 25 around (100, 100), outline 5 px wide.
    EXPECT_NEAR(c.getStrokeSize(), 5, 1e-6);
    EXPECT_GT(alphaAt(img, 100, 126), 200);
    EXPECT_EQ(alphaAt(img, 100, 129), 0);
    auto p = capsule(FShapeTransparentType::fullyTransparent);
    (void)render(*p);
    EXPECT_NEAR(p->getStrokeSize(), 1, 1e-6);
}

TEST_F(CircleCapsuleTest, PropsModifyAndClones) {
    auto c = circle(FShapeTransparentType::fullyTransparent);
    EXPECT_EQ(c->getProps().dump(), R"({"index":-1,"color":"#000000","fill":false,"alpha":255,"type":0})");
    c->modify({{"type", 1}, {"color", "#3366FF"}});
    EXPECT_EQ(c->transparentType, FShapeTransparentType::semiTransparent);
    EXPECT_EQ(c->semiFillPaint.color.rgba(), 0x7F3366FFu);
    EXPECT_THROW(c->modify({{"type", 7}}), std::invalid_argument);
    EXPECT_EQ(c->transparentType, FShapeTransparentType::semiTransparent);

    c->gid = QStringLiteral("g_1_AAA_1");
    auto plain = std::dynamic_pointer_cast<FGraphicCircle>(c->clone());
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->transformMatrix);  // no transform on the source, none on the clone

    c->transform(WbMatrix::rotation(0.5));
    c->transform(WbMatrix::translation(30, 15));
    c->transformEnd();
    auto copy = std::dynamic_pointer_cast<FGraphicCircle>(c->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getProps(), c->getProps());
    EXPECT_NEAR(copy->transformedCenterX, c->transformedCenterX, 1e-12);
    EXPECT_EQ(render(*copy), render(*c));

    auto p = capsule(FShapeTransparentType::solid);
    // No transformEnd follows, so the clone must also match a shape whose transform is still open.
    p->transform(WbMatrix::rotation(0.2));
    auto pc = std::dynamic_pointer_cast<FGraphicCapsule>(p->clone());
    ASSERT_TRUE(pc);
    EXPECT_EQ(pc->getProps(), p->getProps());
    EXPECT_EQ(render(*pc), render(*p));
}

}  // namespace
