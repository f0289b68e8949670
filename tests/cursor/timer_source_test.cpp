/*
 * Tests the standard timer source twice: on real Qt timers, waiting for the event loop, and on an
 * installed manual scheduler, where time moves by explicit steps. Both check that timers fire as
 * often as expected and that dropped or cancelled ones stay silent.
 */
#include "utils/timer_source.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/test_support.h"

namespace {

TEST(TimerSourceTest, QtTimersFireCancelAndMayDropTheirOwnHandle) {
    TimerSource& timers = TimerSource::standard();
    int singles = 0;
    int cancelled = 0;
    int ticks = 0;
    auto single = timers.startSingleShot(5, [&] { ++singles; });
    auto dropped = timers.startSingleShot(5, [&] { ++cancelled; });
    dropped->cancel();
    // Declared apart from its start so that the callback can capture it and destroy the handle
    // while its own timer is running.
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

#include "platform/manual_scheduler.h"

namespace {

TEST(TimerSourceTest, StandardTimersRunOnAnInstalledScheduler) {
    ManualScheduler scheduler;
    Scheduler::setInstance(&scheduler);
    int ticks = 0;
    int singles = 0;
    auto periodic = TimerSource::standard().startPeriodic(10, [&] { ++ticks; });
    auto single = TimerSource::standard().startSingleShot(25, [&] { ++singles; });
    // Ticks fall at 10, 20 and 30, and the single shot at 25.
    scheduler.advance(35);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(singles, 1);
    EXPECT_FALSE(single->isActive());
    periodic.reset();
    scheduler.advance(100);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    // The scheduler is a local object, so the global pointer must be cleared before it goes away.
    Scheduler::setInstance(nullptr);
}

}  // namespace
