#include <gtest/gtest.h>

#include <memory>

#include "support/test_support.h"
#include "utils/timer_source.h"

namespace {

TEST(TimerSourceTest, EventLoopTimersFireCancelAndMayDropTheirOwnHandle) {
    TimerSource& timers = TimerSource::qt();
    int singles = 0;
    int cancelled = 0;
    int ticks = 0;
    auto single = timers.startSingleShot(5, [&] { ++singles; });
    auto dropped = timers.startSingleShot(5, [&] { ++cancelled; });
    dropped->cancel();
    std::unique_ptr<TimerHandle> periodic;
    periodic = timers.startPeriodic(1, [&] {
        if (++ticks == 3) periodic.reset();  // the glide stops itself like this
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return singles == 1 && !periodic; }));
    EXPECT_FALSE(single->isActive());
    EXPECT_FALSE(dropped->isActive());
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(cancelled, 0);
}

}  // namespace
