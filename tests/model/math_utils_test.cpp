#include "model/math_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iomanip>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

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
    // Zero has no sign on the wire, whatever was cut away.
    for (const auto& [digits, value] : {std::pair{12, -1e-13}, {4, -0.00001}, {4, -0.0}, {0, -0.5}}) {
        const double cut = MathUtils::keepDecimal(digits, value);
        EXPECT_EQ(cut, 0.0) << value;
        EXPECT_FALSE(std::signbit(cut)) << value;
    }
}

// Truncation of the value's shortest decimal text, worked on the digits: what "cut to n decimals"
// means for a number a peer wrote.
double cutDecimalText(int digits, double value) {
    char text[64];
    char* const end = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::scientific).ptr;
    *end = '\0';
    std::string mantissa(text, std::find(text, end, 'e'));
    const int exponent = std::atoi(std::find(text, end, 'e') + 1);
    const bool negative = mantissa[0] == '-';
    std::string figures;
    for (char c : mantissa) {
        if (c >= '0' && c <= '9') figures += c;
    }
    // figures[i] stands for 10^(exponent - i); keep those down to 10^-digits.
    const int kept = exponent + digits + 1;
    if (kept <= 0) return 0.0;
    if (kept < static_cast<int>(figures.size())) figures.resize(static_cast<std::size_t>(kept));
    const std::string cut = (negative ? "-" : "") + figures.substr(0, 1) + "." + figures.substr(1) + "e" +
                            std::to_string(exponent);
    return std::strtod(cut.c_str(), nullptr);
}

// The value moved by that many units in the last place, away from zero (or toward it when negative).
double stepAway(double value, int ulps) {
    const double target = ulps < 0 ? 0.0 : std::copysign(HUGE_VAL, value);
    for (int i = 0; i < std::abs(ulps); ++i) value = std::nextafter(value, target);
    return value;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(MathUtils, KeepDecimalCutsOnceAndKeepsWhatHasNoMoreDecimals) {
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_real_distribution<double> pixels(-5000.0, 5000.0);
    std::uniform_real_distribution<double> magnitude(-8.0, 8.0);
    std::uniform_int_distribution<int> ulps(-4, 4);
    for (const int digits : {4, 12}) {
        for (int i = 0; i < 60000; ++i) {
            double value = 0.0;
            switch (i % 3) {
                case 0: value = unit(random); break;
                case 1: value = pixels(random); break;
                default: value = std::copysign(std::pow(10.0, magnitude(random)), unit(random)); break;
            }
            const double cut = MathUtils::keepDecimal(digits, value);
            ASSERT_TRUE(sameBits(MathUtils::keepDecimal(digits, cut), cut))
                << digits << " decimals, " << value << " cut twice";
            // A truncation, except that noise of a few units in the last place is no decimal.
            ASSERT_TRUE(cut == cutDecimalText(digits, value) || cut == cutDecimalText(digits, stepAway(value, 4)))
                << std::setprecision(17) << digits << " decimals of " << value << " gave " << cut << ", not "
                << cutDecimalText(digits, value);
            ASSERT_FALSE(cut == 0.0 && std::signbit(cut));

            // A value that a text with that many decimals reads as comes back bit for bit, also
            // after arithmetic moved it a few units in the last place.
            const double scaled = std::trunc(value * std::pow(10.0, digits));
            // Units that no 64-bit integer holds have no such text.
            if (std::fabs(scaled) >= 9.2e18) continue;
            const std::int64_t units = static_cast<std::int64_t>(scaled);
            const std::string text = std::to_string(units) + "e-" + std::to_string(digits);
            const double exact = std::strtod(text.c_str(), nullptr);
            ASSERT_TRUE(sameBits(MathUtils::keepDecimal(digits, exact), exact == 0.0 ? 0.0 : exact)) << text;
            // Beyond 2^47 units a unit is a few units in the last place: noise and decimals meet.
            if (std::fabs(static_cast<double>(units)) >= 140737488355328.0) continue;
            const int off = ulps(random);
            const double moved = stepAway(exact, off);
            ASSERT_TRUE(sameBits(MathUtils::keepDecimal(digits, moved), exact == 0.0 ? 0.0 : exact))
                << text << " moved " << off;
            const double width = 1 + static_cast<int>(random() % 8000);
            ASSERT_TRUE(sameBits(MathUtils::keepDecimal(digits, exact * width / width), exact == 0.0 ? 0.0 : exact))
                << text << " through " << width;
        }
    }
}

}  // namespace
