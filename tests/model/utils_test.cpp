/*
 * Tests the general helpers for reading JSON, writing it, taking the time and judging geometry.
 * The main split is in how failure is reported: getValue returns the caller's default, while
 * _convertNumber and convertComplexMapToJson throw. Log capture separates a default given silently
 * from one that is reported. The clock and the drawer size are shared by the process, so the tests
 * that depend on them set or reset them first.
 */
#include "model/utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/f_global_data_manager.h"
#include "platform/wb_clock.h"
#include "support/test_support.h"

namespace {

TEST(UtilsGetValue, ReadsTolerantly) {
    const ordered_json m = ordered_json::parse(
        R"({"f": 12.9, "neg": -12.9, "s": "12", "n": null, "i": 5, "d": 5.0, "b": true, "big": 1e300,
            "m": {"k": 1}, "l": [{"a": 1}, {"b": 2}], "badl": [{"a": 1}, 3]})");
    testsupport::LogCapture log;
    EXPECT_EQ(Utils::getValue<int>(m, "f", 0), 12);
    EXPECT_EQ(Utils::getValue<int>(m, "neg", 0), -12);
    // Cutting 12.9 to 12 is silent and goes toward zero, as -12 shows; only text in place of a
    // number is logged.
    EXPECT_FALSE(log.contains("无法转换为指定的数值类型"));
    EXPECT_EQ(Utils::getValue<int>(m, "s", 0), 0);
    EXPECT_TRUE(log.contains("无法转换为指定的数值类型"));
    // Empties the capture, so the next log check covers only the null and the missing key, which
    // give the default without a message.
    log.clear();
    EXPECT_EQ(Utils::getValue<int>(m, "n", 7), 7);
    EXPECT_EQ(Utils::getValue<int>(m, "missing", 7), 7);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(Utils::getValue<int>(m, "big", 3), 3);  // out of range: no undefined conversion
    EXPECT_EQ(Utils::getValue<qint64>(m, "big", 3), 3);
    EXPECT_EQ(Utils::getValue<QString>(m, "i", ""), "5");
    // A floating value keeps its .0 as text, so 5 and 5.0 stay distinct.
    EXPECT_EQ(Utils::getValue<QString>(m, "d", ""), "5.0");
    EXPECT_EQ(Utils::getValue<QString>(m, "s", ""), "12");
    EXPECT_DOUBLE_EQ(Utils::getValue<double>(m, "i", 0.0), 5.0);
    EXPECT_EQ(Utils::getValue<bool>(m, "b", false), true);
    // A nonzero integer does not count as true; the default is returned.
    EXPECT_EQ(Utils::getValue<bool>(m, "i", false), false);
    EXPECT_EQ(Utils::getValue<ordered_json>(m, "m", ordered_json::object())["k"], 1);
    EXPECT_TRUE(Utils::getValue<ordered_json>(m, "i", ordered_json::object()).empty());
    EXPECT_EQ(Utils::getValue<std::vector<ordered_json>>(m, "l", {}).size(), 2u);
    // One element that is not an object rejects the whole list, so callers do not get a partial
    // one.
    EXPECT_TRUE(Utils::getValue<std::vector<ordered_json>>(m, "badl", {}).empty());
    EXPECT_EQ(Utils::getValue<int>(ordered_json(), "f", 9), 9);
}

TEST(UtilsConvertNumber, RangeChecked) {
    EXPECT_THROW((void)Utils::_convertNumber<int>(ordered_json(3e9)), std::invalid_argument);
    EXPECT_THROW((void)Utils::_convertNumber<int>(ordered_json(std::numeric_limits<double>::quiet_NaN())),
                 std::invalid_argument);
    EXPECT_THROW((void)Utils::_convertNumber<qint64>(ordered_json(9.3e18)), std::invalid_argument);
    // 4294967296 is 2^32, which would turn into 0 if it were simply narrowed to 32 bits.
    EXPECT_THROW((void)Utils::_convertNumber<int>(ordered_json(4294967296LL)), std::invalid_argument);
    // Within the 64-bit range, which ends near 9.22e18 on either side; 9.3e18 above lies outside
    // it.
    EXPECT_EQ(Utils::_convertNumber<qint64>(ordered_json(-9.2e18)), static_cast<qint64>(-9.2e18));
    EXPECT_THROW((void)Utils::_convertNumber<double>(ordered_json("1")), std::invalid_argument);
}

TEST(UtilsJson, ConvertsNestedMapsAndRefusesNonFiniteNumbers) {
    ordered_json m = ordered_json::object();
    m["color"] = "#FF0000";
    m["list"] = ordered_json::array({3, ordered_json::object({{"ok", true}})});
    m["w"] = 3840.0;
    EXPECT_EQ(Utils::convertComplexMapToJson(m), R"({"color":"#FF0000","list":[3,{"ok":true}],"w":3840.0})");
    // JSON cannot spell infinity. The bad value sits two levels down, so the check has to go
    // through lists and nested objects.
    m["list"][1]["bad"] = std::numeric_limits<double>::infinity();
    EXPECT_THROW((void)Utils::convertComplexMapToJson(m), std::invalid_argument);
}

TEST(UtilsTime, ReadsTheInjectableClock) {
    WbClock::setFixedForTest(1700000000123);
    EXPECT_EQ(Utils::getCurrentTS(), 1700000000123);
    // Without this, later tests would read the frozen time.
    WbClock::resetForTest();
    EXPECT_GT(Utils::getCurrentTS(), 1700000000000);
}

TEST(UtilsDistance, RelativeUnitsScaleByTheDrawer) {
    // The expected distances rest on the default 1600 by 900 drawer.
    GlobalDataManager::resetForTest();
    EXPECT_DOUBLE_EQ(Utils::distanceOf({0, 0}, {0.5, 0}), 800.0);
    // Coordinates this large are taken as they are and not scaled, so 3 and 4 give 5; above, 0.5
    // times the width 1600 gives 800.
    EXPECT_DOUBLE_EQ(Utils::distanceOf({0, 0}, {3, 4}), 5.0);
    EXPECT_DOUBLE_EQ(Utils::distanceOf({0, 0}, {0, -0.5}), 450.0);
}

TEST(UtilsPath, EmptyWhenTheBoxHasNoArea) {
    QPainterPath empty;
    // Ten units long but without height, so its box has no area and the path counts as empty.
    QPainterPath horizontal(QPointF(0, 5));
    horizontal.lineTo(10, 5);
    QPainterPath diagonal(QPointF(0, 0));
    diagonal.lineTo(10, 10);
    EXPECT_TRUE(Utils::isPathEmpty(empty));
    EXPECT_TRUE(Utils::isPathEmpty(horizontal));
    EXPECT_FALSE(Utils::isPathEmpty(diagonal));
}

}  // namespace

namespace {

// [[[...]]] with `depth` levels, parsed without recursion.
ordered_json nested(std::size_t depth, const std::string& inner = "1") {
    return ordered_json::parse(std::string(depth, '[') + inner + std::string(depth, ']'));
}

TEST(UtilsDescribeValue, QuotesAShortPrefixWithoutWalkingTheWholeValue) {
    struct Case {
        ordered_json value;
        std::string want;
    };
    // The limit of 20 counts the opening quote, so 500 letters are cut to the quote and 19 of
    // them; the dots come on top of the limit.
    const Case cases[] = {
        {ordered_json{{"a", 1}, {"b", ordered_json::array({true})}}, R"({"a":1,"b":[true]})"},
        {ordered_json("short"), R"("short")"},
        {ordered_json(std::string(500, 'x')), "\"" + std::string(19, 'x') + "..."},
        {nested(100000), std::string(20, '[') + "..."},
        // A cut inside a two-byte character drops the whole character.
        {ordered_json(std::string(18, 'a') + "\xC3\xA9"), "\"" + std::string(18, 'a') + "..."},
    };
    for (const Case& c : cases) EXPECT_EQ(Utils::describeValue(c.value, 20), c.want);
}

TEST(UtilsGetValue, DeepDocumentsGiveTheDefault) {
    // Parsed as a peer's record is (copying the deep value would itself recurse, so it comes last).
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const ordered_json list = ordered_json::parse(R"({"ok":{"x":1},"v":)" + deep + "}");
    const ordered_json map = ordered_json::parse(R"({"m":{"x":)" + deep + "}}");
    testsupport::LogCapture log;
    EXPECT_EQ(Utils::getValue<QString>(list, "v", "d"), "d");
    EXPECT_TRUE(Utils::getValue<std::vector<ordered_json>>(list, "v", {}).empty());
    // A deep neighbour in the same document does not stop a shallow value from being read.
    EXPECT_EQ(Utils::getValue<ordered_json>(list, "ok", ordered_json::object()), (ordered_json{{"x", 1}}));
    // The object m is shallow itself, but its member x is not; the depth check has to look below
    // the first level before anything is copied.
    EXPECT_EQ(Utils::getValue<ordered_json>(map, "m", ordered_json::object()), ordered_json::object());
    EXPECT_THROW((void)Utils::convertComplexMapToJson(map), std::invalid_argument);
    // Nesting as such is allowed: three levels still come back as text.
    EXPECT_EQ(Utils::getValue<QString>(ordered_json::parse(R"({"v":[[[1]]]})"), "v", "d"), "[[[1]]]");
}

TEST(UtilsUsableRelative, RefusesWhatIsNotFiniteOnceScaledToPixels) {
    // Relative values are not limited to the range from 0 to 1; -3 is accepted.
    EXPECT_TRUE(Utils::isUsableRelative(0.5));
    EXPECT_TRUE(Utils::isUsableRelative(-3.0));
    // 1e308 is finite, but times a width of 1600 it exceeds the largest double, about 1.8e308.
    for (double v : {1e308, -1e300, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(Utils::isUsableRelative(v)) << v;
    }
}

}  // namespace
