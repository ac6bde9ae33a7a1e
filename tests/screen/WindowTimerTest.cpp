/*
 * Checks against the real clock how a WindowTimer reacts when its interval or enabled flag
 * changes, reading remainingTime() or counting timeout signals after a wait.
 */
#include "screen/WindowTimer.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace lz {
namespace {

TEST(WindowTimer, SettingTheIntervalOfARunningTimerRestartsItsCount) {
    WindowTimer timer(1000, true);
    QTest::qWait(300);
    // About 700 of the 1000 ms are left here, so the 950 or more expected below can only come from
    // a fresh count.
    ASSERT_LE(timer.remainingTime(), 750);
    timer.setInterval(1000);
    EXPECT_GE(timer.remainingTime(), 950);
}

TEST(WindowTimer, EnablingARunningTimerAgainKeepsItsCount) {
    WindowTimer timer(1000, true);
    QTest::qWait(300);
    timer.setEnabled(true);
    EXPECT_LE(timer.remainingTime(), 750);
}

TEST(WindowTimer, IntervalAndEnabledFlagCanBeSetInAnyOrder) {
    WindowTimer timer(5000, false);
    EXPECT_EQ(-1, timer.remainingTime());
    timer.setInterval(20);
    EXPECT_EQ(-1, timer.remainingTime());
    QSignalSpy ticks(&timer, &WindowTimer::timeout);
    timer.setEnabled(true);
    EXPECT_TRUE(ticks.wait(2000));
    timer.setEnabled(false);
    const int seen = ticks.count();
    QTest::qWait(60);
    EXPECT_EQ(seen, ticks.count());
}

TEST(WindowTimer, ZeroNeverTicksAndOutOfRangeIntervalsAreBounded) {
    WindowTimer timer(0, true);
    QSignalSpy ticks(&timer, &WindowTimer::timeout);
    QTest::qWait(30);
    EXPECT_EQ(0, ticks.count());
    EXPECT_TRUE(timer.isEnabled());
    // The product, 3,000,000,000 ms, exceeds INT_MAX (2,147,483,647); the 64-bit factor keeps it
    // from overflowing before setInterval() bounds it.
    timer.setInterval(std::int64_t{3'000'000} * 1000);
    EXPECT_EQ(INT_MAX, timer.interval());
    timer.setInterval(-5);
    EXPECT_EQ(0, timer.interval());
}

} // namespace
} // namespace lz
