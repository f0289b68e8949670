/*
 * Tests how connectivity changes become status callbacks, first with a fake source that the test
 * drives by hand, then with the polling source on a manual clock. The monitor takes ownership of
 * its source, start() pushes the current status, later changes are filtered against the last one,
 * and dispose() ends the watching.
 */
#include "utils/network_monitor.h"

#include <gtest/gtest.h>

#include <vector>

#include "manual_timer_source.h"
#include "support/fake_network_info.h"

namespace {

using K = ConnectivityResult;

using testsupport::FakeNetworkInfo;

// Both length and content matter. {wifi, wifi} and {wifi} hold the same set but differ in length;
// {wifi, wifi} and {wifi, ethernet} agree in length, and looking just for the first list's kinds
// in the second would wrongly call them equal.
TEST(NetworkMonitorTest, ComparesKindListsAsSetsOfEqualLength) {
    struct Case {
        std::vector<K> a, b;
        bool same;
    };
    const Case cases[] = {
        {{K::wifi}, {K::wifi}, true},
        {{K::wifi, K::ethernet}, {K::ethernet, K::wifi}, true},
        {{K::wifi}, {K::ethernet}, false},
        {{K::wifi, K::wifi}, {K::wifi}, false},
        {{K::wifi, K::wifi}, {K::wifi, K::ethernet}, false},
        {{}, {}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(NetworkMonitor::compareConnectivityLists(c.a, c.b), c.same);
}

TEST(NetworkMonitorTest, EmitsOncePerChangeAndStopsOnDispose) {
    auto fake = std::make_unique<FakeNetworkInfo>();
    // Ownership moves into the monitor on the next line, so this raw pointer is how the test still
    // reaches the fake.
    FakeNetworkInfo* info = fake.get();
    NetworkMonitor monitor(std::move(fake));
    std::vector<QString> seen;
    monitor.onStatusChanged([&](const NetworkStatus& s) { seen.push_back(s.toString()); });
    monitor.start();
    monitor.start();  // a second start does nothing
    EXPECT_TRUE(info->watching);
    info->reach(true);                  // unchanged: nothing
    info->change({K::wifi}, false);     // internet lost
    info->reach(false);                 // unchanged
    info->change({K::ethernet}, true);  // other kind, back
    info->change({K::ethernet}, true);  // unchanged
    // The first entry comes from start(), the other two from the lost connection and the switch to
    // ethernet.
    EXPECT_EQ(seen, (std::vector<QString>{
                        "NetworkStatus([ConnectivityResult.wifi], 实际可用: true)",
                        "NetworkStatus([ConnectivityResult.wifi], 实际可用: false)",
                        "NetworkStatus([ConnectivityResult.ethernet], 实际可用: true)",
                    }));
    monitor.dispose();
    EXPECT_FALSE(info->watching);
    EXPECT_FALSE(monitor.started());
    info->change({K::none}, false);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(NetworkMonitorTest, WithoutABackendTheInterfacesArePolled) {
    ManualTimerSource timers;
    // A backend factory that returns null makes create() fall back to polling the interfaces.
    auto source = NetworkInfoSource::create([] { return nullptr; }, timers, 1000);
    EXPECT_EQ(source->name(), "interface-poll");
    const auto kinds = source->checkConnectivity();
    ASSERT_FALSE(kinds.empty());
    // The result depends on the machine running the test, so the check is on consistency: a lone
    // "none" means no internet, any other list means internet.
    const bool none = kinds.size() == 1 && kinds.front() == K::none;
    EXPECT_EQ(source->hasInternetAccess(), !none);
    NetworkMonitor monitor(std::move(source));
    int statuses = 0;
    monitor.onStatusChanged([&](const NetworkStatus&) { ++statuses; });
    monitor.start();
    EXPECT_EQ(statuses, 1) << "the initial check is pushed";
    EXPECT_EQ(timers.liveTimers(), 1);
    timers.advance(5000);  // interfaces unchanged: nothing more
    EXPECT_EQ(statuses, 1);
    monitor.dispose();
    // The poll timer must be gone after dispose(), or it would go on firing.
    EXPECT_EQ(timers.liveTimers(), 0);
}

}  // namespace
