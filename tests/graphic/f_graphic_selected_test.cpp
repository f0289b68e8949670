#include "graphic/f_graphic_selected.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "model/f_global_data_manager.h"
#include "platform/wb_matrix.h"

namespace {

class FGraphicSelectedTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalDataManager::resetForTest();
        FGraphicSelected::circleLength = 30;
    }
    void TearDown() override { GlobalDataManager::resetForTest(); }

    static std::shared_ptr<FGraphicSelected> frame(const DirtyRect& r) {
        auto f = std::make_shared<FGraphicSelected>();
        f->setCircleRadius();
        f->setSelectedRect(r);
        return f;
    }
};

TEST_F(FGraphicSelectedTest, LayoutKeepsTheRightEdgeOfANarrowFrameAndPlacesTheKnob) {
    auto f = frame({100, 50, 104, 90});
    const FGraphicSelected::FrameArray corners{94, 50, 104, 50, 104, 90, 94, 90};
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(f->framePoints[i], corners[i]) << i;
        EXPECT_DOUBLE_EQ(f->layoutFramePoints[i], corners[i]) << i;
        EXPECT_DOUBLE_EQ(f->transformedFramePoints[i], corners[i]) << i;
    }
    EXPECT_DOUBLE_EQ(f->getWidth(), 10);
    EXPECT_DOUBLE_EQ(f->getHeight(), 40);
    ASSERT_TRUE(f->transformMatrix.has_value());

    // A flat frame keeps height 0; its knob sits on the top edge, 15 px above it on screen.
    auto flat = frame({0, 40, 100, 40});
    EXPECT_DOUBLE_EQ(flat->getHeight(), 0);
    EXPECT_DOUBLE_EQ(flat->framePoints[8], 50);
    EXPECT_DOUBLE_EQ(flat->framePoints[9], 40);
    flat->updateTransformedRotationHandle();
    EXPECT_DOUBLE_EQ(flat->transformedFramePoints[9], 25);
}

TEST_F(FGraphicSelectedTest, HitCodesAtEveryHandle) {
    auto f = frame({0, 100, 200, 300});
    EXPECT_DOUBLE_EQ(f->framePoints[8], 100);
    EXPECT_DOUBLE_EQ(f->framePoints[9], 78);
    f->updateTransformedRotationHandle();
    EXPECT_DOUBLE_EQ(f->transformedFramePoints[8], 100);
    EXPECT_DOUBLE_EQ(f->transformedFramePoints[9], 63);

    struct Case {
        QPointF p;
        int code;
    };
    const Case cases[] = {
        {{100, 63}, 16}, {{100, 100}, 7},   {{3, 97}, 5},     {{100, 200}, 0},   {{300, 300}, -1},
        {{200, 100}, 6}, {{0, 300}, 9},     {{200, 300}, 10}, {{200, 200}, 8},   {{100, 300}, 11},
        {{0, 200}, 12},  {{-9.9, 100}, 5},  {{-10, 100}, -1}, {{100, 53.1}, 16}, {{100, 53}, -1},
        {{110, 63}, -1}, {{109.9, 63}, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f->checkTransformState(c.p), c.code) << c.p.x() << "," << c.p.y();
    }

    // A 24-px knob picture answers within 24 x 24, not less than the handle reach.
    QImage knob(24, 24, QImage::Format_ARGB32_Premultiplied);
    knob.fill(Qt::blue);
    f->setRotationHandleBitmap(knob, 24);
    EXPECT_EQ(f->checkTransformState({111.9, 63}), 16);
    EXPECT_EQ(f->checkTransformState({112, 63}), -1);
}

TEST_F(FGraphicSelectedTest, CornersWinOverMidpointsOnASmallFrame) {
    auto f = frame({0, 0, 10, 10});
    EXPECT_EQ(f->checkTransformState({5, 1}), 5);     // TL and top midpoint both reach
    EXPECT_EQ(f->checkTransformState({5, 10.5}), 9);  // BL before BR and the bottom midpoint
    EXPECT_EQ(f->checkTransformState({9, 1}), 5);     // TL is tried before TR
    EXPECT_EQ(f->checkTransformState({11, 1}), 6);
}

TEST_F(FGraphicSelectedTest, NoPointFrameAnswersOnlyInsideOrOutside) {
    auto f = frame({0, 100, 200, 300});
    f->selectType = SelectType::noPoint;
    EXPECT_EQ(f->checkTransformState({0, 100}), 0);
    EXPECT_EQ(f->checkTransformState({100, 200}), 0);
    EXPECT_EQ(f->checkTransformState({3, 97}), -1);
    EXPECT_EQ(f->checkTransformState({200, 300}), -1);  // right and bottom are outside
    EXPECT_EQ(f->checkTransformState({100, 63}), -1);
}

TEST_F(FGraphicSelectedTest, CornerPointsAndTransformsFollowTheFrame) {
    auto f = frame({0, 0, 100, 50});
    EXPECT_FALSE(f->getCornerPoint(9).has_value());
    EXPECT_FALSE(f->getCornerPoint(-1).has_value());
    EXPECT_EQ(*f->getCornerPoint(5), QPointF(50, 50));

    // Rotate by 90 degrees about the centre: point 8 stays the midpoint of TL-BR.
    const glm::dmat4 rot =
        WbMatrix::translation(50, 25) * WbMatrix::rotation(M_PI / 2) * WbMatrix::translation(-50, -25);
    f->transformPoint(rot);
    const QPointF c = *f->getCornerPoint(8);
    EXPECT_NEAR(c.x(), 50, 1e-9);
    EXPECT_NEAR(c.y(), 25, 1e-9);
    EXPECT_NEAR(f->getWidth(), 100, 1e-9);
    EXPECT_NEAR(f->getHeight(), 50, 1e-9);
    // The hit area moved with the points: the old far corner is outside now.
    EXPECT_EQ(f->checkTransformState({5, 45}), -1);
    EXPECT_EQ(f->checkTransformState({50, 60}), 0);

    // Translation: the drawn frame follows transform + transformEnd; the knob keeps its screen offset.
    auto g = frame({0, 100, 200, 300});
    g->clearMatrix();
    g->transform(WbMatrix::translation(10, 20));
    g->transformEnd();
    EXPECT_DOUBLE_EQ(g->transformedFramePoints[0], 10);
    EXPECT_DOUBLE_EQ(g->transformedFramePoints[1], 120);
    EXPECT_DOUBLE_EQ(g->transformedFramePoints[8], 110);
    EXPECT_DOUBLE_EQ(g->transformedFramePoints[9], 83);
    // Without a matrix, transformEnd leaves the drawn frame alone.
    auto h = std::make_shared<FGraphicSelected>();
    h->transformedFramePoints[0] = 7;
    h->transformEnd();
    EXPECT_DOUBLE_EQ(h->transformedFramePoints[0], 7);
}

TEST_F(FGraphicSelectedTest, BoundsIncludeTheKnobAndTheHandleMargin) {
    auto f = frame({0, 100, 200, 300});
    // The knob is held without its screen offset until a paint (at 78), but the bound already
    // holds it where the paint puts it: top = 63 - 8.
    EXPECT_DOUBLE_EQ(f->transformedFramePoints[9], 78);
    EXPECT_EQ(f->getBound(), DirtyRect(-8, 55, 208, 308));
    f->updateTransformedRotationHandle();
    EXPECT_EQ(f->getBound(), DirtyRect(-8, 55, 208, 308));
    QImage knob(24, 24, QImage::Format_ARGB32_Premultiplied);
    knob.fill(Qt::blue);
    f->setRotationHandleBitmap(knob, 24);
    const DirtyRect b = f->getBound();
    EXPECT_NEAR(b.left, -29.4, 1e-9);
    EXPECT_NEAR(b.top, 63 - 29.4, 1e-9);
    EXPECT_NEAR(b.right, 229.4, 1e-9);
}

TEST_F(FGraphicSelectedTest, DrawsDashesHandlesAndKnobUnlessRotatingOrTextOnly) {
    auto f = frame({20, 60, 120, 160});
    auto paint = [&](const std::shared_ptr<FGraphicSelected>& g) {
        QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        g->draw(p);
        p.end();
        return img;
    };
    const QRgb red = 0xFFE62222;
    QImage img = paint(f);
    EXPECT_EQ(img.pixel(20, 60), red);         // TL handle
    EXPECT_EQ(img.pixel(70, 160), red);        // bottom midpoint handle
    EXPECT_EQ(img.pixel(70, 23), red);         // knob disc, 37 px above the top edge
    EXPECT_EQ(qAlpha(img.pixel(70, 110)), 0);  // inside stays clear
    // The top edge is dashed: some pixels along it are painted, some gaps remain.
    int painted = 0, clear = 0;
    for (int x = 30; x < 60; ++x) (qAlpha(img.pixel(x, 60)) > 0 ? painted : clear)++;
    EXPECT_GT(painted, 0);
    EXPECT_GT(clear, 0);

    f->beginRotate();
    img = paint(f);
    EXPECT_EQ(qAlpha(img.pixel(20, 60)), 0);
    f->endRotate();

    f->selectType = SelectType::noPoint;
    img = paint(f);
    EXPECT_EQ(qAlpha(img.pixel(14, 54)), 0);  // no handle square
    EXPECT_EQ(qAlpha(img.pixel(70, 23)), 0);  // no knob
}

}  // namespace
