#include "RizuDuvadudova/YTime.h"
#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include <sys/time.h>

TEST(YTime, MonotonicClockFollowsTheSystemClock)
{
    timespec before;
    clock_gettime(CLOCK_MONOTONIC, &before);
    uint64_t ours = YMonotonicMicroseconds();
    timespec after;
    clock_gettime(CLOCK_MONOTONIC, &after);
    uint64_t low = before.tv_sec * 1000000ull + before.tv_nsec / 1000;
    uint64_t high = after.tv_sec * 1000000ull + after.tv_nsec / 1000;
    EXPECT_GE(ours, low);
    EXPECT_LE(ours, high);
    EXPECT_FALSE(YMonotonicClockIsReplaced());
}

TEST(YTime, FakeClockReplacesTheSeamUntilDestroyed)
{
    {
        halvane::test::FakeClock clock(5000000);
        EXPECT_TRUE(YMonotonicClockIsReplaced());
        EXPECT_EQ(YMonotonicMicroseconds(), 5000000u);
        clock.advanceSeconds(60);
        EXPECT_EQ(YMonotonicMicroseconds(), 65000000u);
        EXPECT_EQ(YMonotonicNanoseconds(), 65000000000u);
        clock.advanceMicroseconds(1);
        EXPECT_EQ(clock.nowMicroseconds(), 65000001u);
    }
    EXPECT_FALSE(YMonotonicClockIsReplaced());
    EXPECT_GT(YMonotonicMicroseconds(), 0u);
}

TEST(YTime, AdvancingWakesObservers)
{
    int wakes = 0;
    auto observer = [](void* context) { ++*static_cast<int*>(context); };
    halvane::test::FakeClock clock;
    ASSERT_TRUE(YAddMonotonicClockObserver(observer, &wakes));
    clock.advanceSeconds(1);
    clock.advanceSeconds(1);
    YRemoveMonotonicClockObserver(observer, &wakes);
    clock.advanceSeconds(1);
    EXPECT_EQ(wakes, 2);
}

TEST(YTime, WallClockForms)
{
    timeval now;
    gettimeofday(&now, nullptr);
    double ours = YCurrentTime();
    EXPECT_NEAR(ours, now.tv_sec + now.tv_usec / 1e6, 5.0);
    EXPECT_NEAR(YCurrentTimeSinceReferenceDate(), ours - 978307200.0, 5.0);
    EXPECT_NEAR(static_cast<double>(YCurrentTimeMicroseconds()) / 1e6, ours, 5.0);
    EXPECT_NEAR(static_cast<double>(YCurrentTimeMicrosecondsSinceReferenceDate()) / 1e6, ours - 978307200.0,
                5.0);
}

TEST(YTime, IntervalToMicrosecondsRoundsToClosest)
{
    EXPECT_EQ(YTimeIntervalToMicroseconds(1.5), 1500000);
    EXPECT_EQ(YTimeIntervalToMicroseconds(-2.0), -2000000);
    EXPECT_EQ(YTimeIntervalToMicroseconds(0.0000015), 2);
    EXPECT_EQ(YTimeIntervalToMicroseconds(NAN), 0);
    EXPECT_EQ(YTimeIntervalToMicroseconds(1e300), INT64_MAX);
    EXPECT_EQ(YTimeIntervalToMicroseconds(-1e300), INT64_MIN);
}
