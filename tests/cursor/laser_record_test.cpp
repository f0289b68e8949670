/*
 * Checks both directions of the laser record: a window point turned into fractions of the canvas,
 * and a peer's JSON read back into a record. The first test writes the canvas size and offset into
 * the global data manager, which the conversion reads, so it resets that singleton before and
 * after. The second needs no global state and feeds parsed JSON straight to the reader.
 */
#include "ui/cursor_indicator/laser_record.h"

#include <gtest/gtest.h>

#include "model/f_global_data_manager.h"

namespace {

// The offset is subtracted first, then the size divides, then the result is clamped and rounded.
// For x = 2010.2 that is 2000.2 / 3000 = 0.66673, sent as 0.6667; for y = 21 it is 1 / 700 =
// 0.00143, sent as 0.0014.
TEST(LaserRecordTest, WindowPointsBecomeClampedRoundedFractions) {
    GlobalDataManager::resetForTest();
    auto& g = GlobalDataManager::instance();
    g.drawerWidth = 3000;
    g.drawerHeight = 700;
    g.canvasOffsetX = 10;
    g.canvasOffsetY = 20;
    struct Case {
        QPointF window;
        QPointF sent;
    };
    const Case cases[] = {
        {{5, 20}, {0, 0}},             // left of the canvas
        {{4000, 800}, {1, 1}},         // beyond the right and bottom edges
        {{1010, 370}, {0.3333, 0.5}},  // 1000 / 3000 rounded to 4 decimals
        {{2010.2, 21}, {0.6667, 0.0014}},
    };
    for (const Case& c : cases) {
        const LaserRecord r = LaserRecord::fromWindowPoint(c.window, "Move", 42);
        EXPECT_EQ(r.position, c.sent) << c.window.x();
    }
    // A zero width must give 0 instead of a division by zero.
    g.drawerWidth = 0;
    EXPECT_EQ(LaserRecord::fromWindowPoint({500, 20}, "Enter", 1).position.x(), 0.0) << "no canvas yet";
    // The whole text is compared, so key order and the "0.0" form of a double count too.
    EXPECT_EQ(
        LaserRecord::fromWindowPoint({5, 20}, "Move", 42).toJson().dump(),
        R"({"type":"Move","position":{"x":0.0,"y":0.0},"timestamp":42,"is_active":true,"is_key_point":true})");
    GlobalDataManager::resetForTest();
}

TEST(LaserRecordTest, ReadingAPeersRecord) {
    struct Case {
        const char* json;
        bool accepted;
    };
    const Case cases[] = {
        {R"({"type":"Move","position":{"x":0.5,"y":0.25},"timestamp":7,"is_active":true,"is_key_point":true})",
         true},
        {R"({"type":"Move","position":{"x":0.5,"y":0.25},"timestamp":7,"is_active":true})", true},
        {R"({"type":"Exit","position":{},"timestamp":7,"is_active":false})", true},
        {R"({"type":"Move","position":{"x":0.5},"timestamp":7,"is_active":true})", false},
        {R"({"type":"Move","position":{"x":0.5,"y":0.25},"timestamp":"7","is_active":true})", false},
        {R"({"type":"Move","position":{"x":0.5,"y":0.25},"timestamp":7,"is_active":1})", false},
        {R"({"type":1,"position":{"x":0.5,"y":0.25},"timestamp":7,"is_active":true})", false},
        {R"({"type":"Exit","timestamp":7,"is_active":false})", false},
    };
    for (const Case& c : cases) {
        QString error;
        const auto r = LaserRecord::read(ordered_json::parse(c.json), &error);
        EXPECT_EQ(r.has_value(), c.accepted) << c.json;
        EXPECT_EQ(error.isEmpty(), c.accepted) << c.json;
    }
    // A flag of the wrong type falls back to false here, while a wrong is_active rejects the
    // record.
    const auto r = LaserRecord::read(ordered_json::parse(
        R"({"type":"Move","position":{"x":0.5,"y":0.25},"timestamp":7,"is_active":true,"is_key_point":"yes"})"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->isKeyPoint);
    EXPECT_EQ(r->position, QPointF(0.5, 0.25));
    EXPECT_EQ(r->timestamp, 7);
}

}  // namespace
