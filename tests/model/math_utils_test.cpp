#include "model/math_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/wb_matrix.h"
#include "support/test_support.h"

namespace {

TEST(MathUtils, BothSegmentTestsAgree) {
    struct Case {
        QPointF a, b, c, d;
        bool meet;
    };
    const Case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},   // crossing
        {{0, 0}, {1, 1}, {1, 1}, {2, 0}, true},   // shared end point
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, false},  // boxes apart
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, true},   // collinear overlap
        {{0, 0}, {1, 1}, {0, 1}, {0.4, 0.6}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MathUtils::_intersect3(c.a, c.b, c.c, c.d), c.meet);
        EXPECT_EQ(MathUtils::doLinesIntersect(c.a, c.b, c.c, c.d), c.meet);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(MathUtils::doLinesIntersect({nan, 0}, {1, 1}, {0, 1}, {1, 0}));
}

TEST(MathUtils, PointInPolygonAndCircle) {
    const std::vector<QPointF> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_TRUE(MathUtils::rayCastingAlgorithm({0.5, 0.5}, square));
    EXPECT_FALSE(MathUtils::rayCastingAlgorithm({1.5, 0.5}, square));
    EXPECT_FALSE(MathUtils::rayCastingAlgorithm({0.5, 0.5}, {}));
    EXPECT_FALSE(MathUtils::rayCastingAlgorithm({0.5, 0.5}, {{0, 0}, {1, 1}}));
    EXPECT_TRUE(MathUtils::isPointInCircle({3, 4}, 0, 0, 5));
    EXPECT_FALSE(MathUtils::isPointInCircle({3, 4.01}, 0, 0, 5));
    EXPECT_FALSE(MathUtils::isPointInCircle({std::numeric_limits<double>::quiet_NaN(), 0}, 0, 0, 5));
}

TEST(MathUtils, MatrixConversions) {
    const glm::dmat4 m = WbMatrix::translation(800, 450);
    const glm::dmat4 rel = MathUtils::absoluteToRelativeMatrix(m, 1600, 900);
    EXPECT_DOUBLE_EQ(rel[3][0], 0.5);
    EXPECT_DOUBLE_EQ(rel[3][1], 0.5);
    EXPECT_EQ(MathUtils::absoluteToRelativeMatrix(m, 1600, 0), glm::dmat4(1.0));
    EXPECT_EQ(MathUtils::absoluteToRelativeMatrix(m, -1, 900), glm::dmat4(1.0));
    const glm::dmat4 back = MathUtils::relativeToAbsoluteMatrix(rel, 1600, 900);
    EXPECT_DOUBLE_EQ(back[3][0], 800);
    EXPECT_DOUBLE_EQ(back[3][1], 450);

    testsupport::LogCapture log;
    EXPECT_EQ(MathUtils::getReverseMatrix(WbMatrix::scaling(0, 1)), glm::dmat4(1.0));
    EXPECT_TRUE(log.contains("Matrix invert error: "));
    const glm::dmat4 inv = MathUtils::getReverseMatrix(WbMatrix::translation(10, -4));
    EXPECT_DOUBLE_EQ(inv[3][0], -10);
    EXPECT_DOUBLE_EQ(inv[3][1], 4);
}

TEST(MathUtils, KeepDecimalTruncatesWithoutUndefinedConversions) {
    EXPECT_DOUBLE_EQ(MathUtils::keepDecimal(12, 0.1234567890123456), 0.123456789012);
    EXPECT_DOUBLE_EQ(MathUtils::keepDecimal(0, -2.7), -2.0);
    EXPECT_DOUBLE_EQ(MathUtils::keepDecimal(2, 1.239), 1.23);
    EXPECT_DOUBLE_EQ(MathUtils::keepDecimal(2, -1.239), -1.23);
    EXPECT_DOUBLE_EQ(MathUtils::keepDecimal(12, 1e10), 1e10);  // beyond int64 once scaled
    EXPECT_THROW((void)MathUtils::keepDecimal(12, std::numeric_limits<double>::quiet_NaN()),
                 std::invalid_argument);
}

}  // namespace
