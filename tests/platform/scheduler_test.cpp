/*
 * Checks the order of timers, microtasks and after-frame tasks. ManualScheduler moves only when a
 * test calls advance or frameDrawn, so its order is exact; QtScheduler is waited for in real time.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/manual_scheduler.h"
#include "platform/qt_scheduler.h"
#include "support/test_support.h"

namespace {

TEST(SchedulerTest, TheManualClockRunsDueTimersInTimeOrderAndSkipsCancelledOnes) {
    ManualScheduler s;
    QStringList ran;
    s.singleShot(100, [&] { ran << "100"; });
    const auto cancelled = s.singleShot(50, [&] { ran << "cancelled"; });
    s.singleShot(20, [&] {
        ran << "20";
        s.postMicrotask([&] { ran << "micro"; });
        // Set while the clock stands at 20, so it is due at 30 and still runs within the same
        // advance(99).
        s.singleShot(10, [&] { ran << "30"; });
    });
    s.cancel(cancelled);
    s.advance(99);
    EXPECT_EQ(ran, (QStringList{"20", "micro", "30"}));
    // Brings the clock to exactly 100: a timer due at the new time runs.
    s.advance(1);
    EXPECT_EQ(ran.last(), "100");
    EXPECT_EQ(s.pendingTimers(), 0u);
}

TEST(SchedulerTest, AfterFrameTasksRunOnTheNextFrameAndAThrowingTaskStopsNothing) {
    ManualScheduler s;
    QStringList ran;
    s.afterNextFrame([&] {
        ran << "a";
        // Queued while a frame's tasks are running, so it waits for the next frame instead of
        // joining this one.
        s.afterNextFrame([&] { ran << "next frame"; });
    });
    s.afterNextFrame([] { throw std::runtime_error("boom"); });
    s.afterNextFrame([&] { ran << "b"; });
    s.frameDrawn();
    EXPECT_EQ(ran, (QStringList{"a", "b"}));
    s.frameDrawn();
    EXPECT_EQ(ran.last(), "next frame");
}

TEST(SchedulerTest, QtAfterFrameTasksRunWithoutAFrameAfterTheFallback) {
    QtScheduler s;
    bool ran = false, timer = false, cancelled = false;
    // No frame is ever reported here, so the task must run without one.
    s.afterNextFrame([&] { ran = true; });
    s.singleShot(5, [&] { timer = true; });
    s.cancel(s.singleShot(5, [&] { cancelled = true; }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return ran && timer; }));
    // The condition never holds, so this only lets time pass in which a cancelled timer could
    // still fire.
    testsupport::waitUntil([] { return false; }, 30);
    EXPECT_FALSE(cancelled);
}

}  // namespace
