#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>

#include "graphic/f_graphic.h"
#include "model/f_global_data_manager.h"
#include "platform/wb_clock.h"
#include "platform/wb_matrix.h"
#include "sample_graphic.h"

namespace {

class GraphicTest : public ::testing::Test {
protected:
    void SetUp() override { GlobalDataManager::resetForTest(); }
    void TearDown() override {
        GlobalDataManager::resetForTest();
        WbRandom::resetForTest();
        WbClock::resetForTest();
    }
    GlobalDataManager& g = GlobalDataManager::instance();
};

TEST_F(GraphicTest, RelativeMatrixFollowsABoundedDrawer) {
    SampleGraphic s;
    s.transform(WbMatrix::translation(160, 90));
    ASSERT_TRUE(s.relativeMatrix);
    EXPECT_DOUBLE_EQ((*s.relativeMatrix)[3][0], 0.1);
    EXPECT_DOUBLE_EQ((*s.relativeMatrix)[3][1], 0.1);
    g.drawerWidth = 800;
    g.drawerHeight = 450;
    s.updateTransformMatrix();
    EXPECT_DOUBLE_EQ((*s.transformMatrix)[3][0], 80);
    EXPECT_DOUBLE_EQ((*s.transformMatrix)[3][1], 45);
    EXPECT_EQ(s.toPixel({0.5, 0.5}), QPointF(400, 225));
    EXPECT_EQ(s.toRelative({400, 225}), QPointF(0.5, 0.5));
}

TEST_F(GraphicTest, InfiniteBoardCanvasAndZeroSizesStayFinite) {
    g.isInfinity = true;
    SampleGraphic made;
    made.setCanvasSize(1920, 1080);
    EXPECT_EQ(made.canvasSize(), QSizeF(800, 450));

    SampleGraphic unsized;
    EXPECT_FALSE(unsized.hasCanvasSize());
    unsized.transform(WbMatrix::translation(10, 10));
    EXPECT_EQ(*unsized.relativeMatrix, glm::dmat4(1.0));
    const QPointF r = unsized.toRelative({10, 10});
    EXPECT_TRUE(std::isfinite(r.x()) && std::isfinite(r.y()));

    // A zero drawer keeps the absolute matrix rather than collapsing it.
    g.isInfinity = false;
    SampleGraphic s;
    s.transform(WbMatrix::translation(160, 90));
    g.drawerWidth = 0;
    s.updateTransformMatrix();
    EXPECT_DOUBLE_EQ((*s.transformMatrix)[3][0], 160);
    EXPECT_TRUE(WbMatrix::isFinite(*s.transformMatrix));
}

TEST_F(GraphicTest, DrawHonoursVisibilityAndTransform) {
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    SampleGraphic s;
    s.draw(p);
    s.transformMatrix = WbMatrix::translation(2, 2);
    s.draw(p);
    EXPECT_EQ(p.transform(), QTransform());
    s.visible = false;
    s.draw(p);
    EXPECT_EQ(s.drawCount, 2);
}

TEST_F(GraphicTest, ModifyIndexAndProps) {
    SampleGraphic s;
    s.index = 3;
    EXPECT_EQ(s.getProps().dump(), R"({"index":3})");
    s.modify(ordered_json::parse(R"({"index": 5, "other": 1})"));
    EXPECT_EQ(s.index, 5);
    EXPECT_THROW(s.modify(ordered_json::parse(R"({"index": "7"})")), std::invalid_argument);
    EXPECT_THROW(s.modify(ordered_json::parse(R"({"index": 1.5})")), std::invalid_argument);
    EXPECT_THROW(s.modify(ordered_json::parse(R"({"index": 3000000000})")), std::invalid_argument);
    EXPECT_EQ(s.index, 5);
}

TEST_F(GraphicTest, CloneIdFormat) {
    SampleGraphic s("g_3_ABC_512");
    const QRegularExpression format(QStringLiteral("^g_3_ABC_512_c_(\\d\\d)(\\d\\d)(\\d\\d)_(\\d{1,2})$"));
    for (int i = 0; i < 50; ++i) {
        const auto match = format.match(s.makeCloneGid());
        ASSERT_TRUE(match.hasMatch());
        for (int k = 1; k <= 3; ++k) {
            const int n = match.captured(k).toInt();
            EXPECT_GE(n, 65);
            EXPECT_LE(n, 89);
        }
    }
    WbRandom::setSourceForTest([](int bound) { return bound - 1; });
    WbClock::setFixedForTest(1700000000107);
    EXPECT_EQ(s.makeCloneGid(), "g_3_ABC_512_c_898989_7");
}

TEST_F(GraphicTest, MapRadiusTakesTheLargerColumn) {
    glm::dmat4 m = WbMatrix::scaling(2, 3);
    EXPECT_DOUBLE_EQ(FGraphic::mapRadius(m, 1.5), 4.5);
    m = WbMatrix::rotation(0.7) * WbMatrix::scaling(2, 1);
    EXPECT_NEAR(FGraphic::mapRadius(m, 1.0), 2.0, 1e-12);
}

}  // namespace
