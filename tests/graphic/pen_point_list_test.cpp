#include "graphic/pen/pen_point_list.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/f_global_data_manager.h"

namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

class PenPointListTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalDataManager::resetForTest();
        GlobalDataManager::instance().drawerWidth = 1600;
        GlobalDataManager::instance().drawerHeight = 900;
    }
    void TearDown() override { GlobalDataManager::resetForTest(); }

    // Every sample reads back bit for bit, in order, and the list holds the expected full columns.
    static void expectExact(const std::vector<PenPoint>& in, unsigned wideColumns) {
        PenPointList list;
        for (const PenPoint& p : in) list.append(p);
        list.squeeze();
        ASSERT_EQ(list.size(), static_cast<qsizetype>(in.size()));
        for (size_t k = 0; k < in.size(); ++k) {
            const PenPoint got = list.at(static_cast<qsizetype>(k));
            SCOPED_TRACE(in[k].toString().toStdString());
            EXPECT_EQ(bits(got.point.x()), bits(in[k].point.x()));
            EXPECT_EQ(bits(got.point.y()), bits(in[k].point.y()));
            EXPECT_EQ(bits(*got.pressure), bits(in[k].pressure.value_or(1.0)));
            EXPECT_EQ(got.eventTime, in[k].eventTime);
            EXPECT_EQ(got.toolType, 1);
            EXPECT_EQ(bits(list.pointAt(static_cast<qsizetype>(k)).x()), bits(in[k].point.x()));
        }
        EXPECT_EQ(list.wideColumns(), wideColumns);
        // A copy reads the same.
        const PenPointList copy = list;
        for (qsizetype k = 0; k < copy.size(); ++k) EXPECT_EQ(copy.at(k).toString(), list.at(k).toString());
        if (wideColumns == 0) {
            EXPECT_LE(list.bytesHeld(), in.size() * 16);
        }
    }
};

TEST_F(PenPointListTest, EveryValueReadsBackBitForBit) {
    using L = PenPointList;
    const double third = 1.0 / 3.0;
    const qint64 t0 = 1700000000000;
    const struct Case {
        const char* name;
        std::vector<PenPoint> points;
        unsigned wide;
    } cases[] = {
        {"record decimals",
         {PenPoint({0.1235, 0.0001}, 0, 0.8), PenPoint({0.5, 1.0}, 0, 1.0), PenPoint({-0.25, 12.3456}, 0, 0.12345),
          PenPoint({0.0, -0.0}, 0, std::nullopt), PenPoint({0.99999, 3.1}, 0, 0.0)},
         0},
        {"pointer pixels over the drawer size",
         {PenPoint({0.0 / 1600, 450.0 / 900}, t0, 1.0), PenPoint({799.5 / 1600, 10.0 / 900}, t0 + 16, 1.0),
          PenPoint({1234.25 / 1600, 333.0 / 900}, t0 + 33, 1.0),
          PenPoint({1599.0 / 1600, (100 + 12345 / 65536.0) / 900}, t0 - 20, 1.0),
          PenPoint({(1800 + 1 / 65536.0) / 1600, -3.0 / 900}, t0 - 40, 1.0)},
         0},
        {"computed pressure",
         {PenPoint({0.1, 0.1}, 5, 0.8), PenPoint({0.2, 0.2}, 25, 0.8 - (12 * 1.5 / 15 - 2.2) * 0.1),
          PenPoint({0.3, 0.3}, 45, 0.25)},
         L::kWidePressure},
        {"arbitrary coordinates",
         {PenPoint({0.5, 0.5}), PenPoint({third, 0.5}), PenPoint({0.25, std::sqrt(0.5)})},
         L::kWideX | L::kWideY},
        {"times far apart",
         {PenPoint({0.1, 0.1}, t0), PenPoint({0.2, 0.2}, t0 + 4194303), PenPoint({0.3, 0.3}, t0 + 4194304),
          PenPoint({0.4, 0.4}, std::numeric_limits<qint64>::min())},
         L::kWideTime},
        {"one pressure and no times, then another pressure, then a time",
         {PenPoint({0.1, 0.2}, 0, 0.8), PenPoint({0.3, 0.4}, 0, 0.8), PenPoint({0.5, 0.6}, 0, 0.8),
          PenPoint({0.7, 0.8}, 0, 0.5), PenPoint({0.9, 0.1}, 0, 0.5), PenPoint({0.2, 0.3}, 7, 0.5)},
         0},
        {"one time, then another code, then another pressure",
         {PenPoint({0.1, 0.2}, t0, 1.0), PenPoint({0.3, 0.4}, t0, 1.0), PenPoint({0.5, 799.5 / 900}, t0, 1.0),
          PenPoint({0.7, 0.8}, t0, 0.6)},
         0},
        {"values a float cannot hold",
         {PenPoint({1e-40, 1e300}, 0, 1e-300), PenPoint({1e6 + 0.1, -7.77777777}, 0, 2.0)},
         L::kWideX | L::kWideY | L::kWidePressure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectExact(c.points, c.wide);
    }
}

TEST_F(PenPointListTest, ASharedPressureOrWordIsKeptOnce) {
    const qint64 t0 = 1700000000000;
    const struct Case {
        const char* name;
        std::vector<PenPoint> points;
        std::size_t bytesPerSample;
    } cases[] = {
        // What records carry: no times and one pressure.
        {"record", {PenPoint({0.1, 0.2}, 0, 0.8), PenPoint({0.3, 0.4}, 0, 0.8), PenPoint({0.5, 0.6}, 0, 0.8)}, 8},
        // A mouse: times, one pressure.
        {"mouse",
         {PenPoint({0.1, 0.2}, t0, 1.0), PenPoint({0.3, 0.4}, t0 + 16, 1.0), PenPoint({0.5, 0.6}, t0 + 32, 1.0)},
         12},
        {"pressures, no times",
         {PenPoint({0.1, 0.2}, 0, 0.8), PenPoint({0.3, 0.4}, 0, 0.7), PenPoint({0.5, 0.6}, 0, 0.6)},
         12},
        {"stylus",
         {PenPoint({0.1, 0.2}, t0, 0.8), PenPoint({0.3, 0.4}, t0 + 16, 0.7), PenPoint({0.5, 0.6}, t0 + 32, 0.6)},
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PenPointList list;
        for (const PenPoint& p : c.points) list.append(p);
        list.squeeze();
        EXPECT_EQ(list.wideColumns(), 0U);
        const std::size_t shared = (16 - c.bytesPerSample) / 4;
        EXPECT_EQ(list.bytesHeld(), c.points.size() * c.bytesPerSample + shared * 4);
    }
}

TEST_F(PenPointListTest, ClearStartsCompactAgainAndPointsKeepTheirOwnDrawerSize) {
    PenPointList list;
    list.append(PenPoint({1.0 / 3.0, 0.5}, 0, 0.7));
    ASSERT_EQ(list.wideColumns(), PenPointList::kWideX);
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.wideColumns(), 0U);

    // The drawer size is taken at the first sample: a later resize does not change what was stored.
    list.append(PenPoint({333.0 / 1600, 0.5}));
    GlobalDataManager::instance().drawerWidth = 1000;
    list.append(PenPoint({333.0 / 1000, 0.5}));
    EXPECT_EQ(bits(list.pointAt(0).x()), bits(333.0 / 1600));
    EXPECT_EQ(bits(list.pointAt(1).x()), bits(333.0 / 1000));
    EXPECT_EQ(list.size(), 2);
}

}  // namespace
