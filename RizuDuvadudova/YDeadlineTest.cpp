#include "RizuDuvadudova/YDeadline.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <limits>

namespace {

int64_t deadlineTestNanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

// Waits that are over, or never are, in every way a wait reads them. Times only shrink while the
// test runs, so each finite case is checked against its bounds, never against an exact value.
TEST(YDeadline, EndsAsEveryWaitReadsThem)
{
    struct Case {
        const char* name;
        YDeadline deadline;
        bool never;
        int64_t atMostMilliseconds; // for the finite ones
    };
    const Case cases[] = {
        {"now", YDeadline::after(0), false, 0},
        {"negative seconds", YDeadline::after(-5), false, 0},
        {"NaN seconds", YDeadline::after(std::nan("")), false, 0},
        {"negative microseconds", YDeadline::afterMicroseconds(-1), false, 0},
        {"zero milliseconds", YDeadline::afterMilliseconds(0), false, 0},
        {"one and a half milliseconds", YDeadline::afterMicroseconds(1500), false, 2},
        {"an hour", YDeadline::after(3600), false, 3600000},
        {"49 days, beyond poll's milliseconds", YDeadline::afterMilliseconds(0xFFFFFFFE), false, INT_MAX},
        {"never", YDeadline::never(), true, 0},
        {"infinite seconds", YDeadline::after(std::numeric_limits<double>::infinity()), true, 0},
        {"two hundred years", YDeadline::after(200.0 * 365 * 24 * 3600), true, 0},
        {"the largest microseconds", YDeadline::afterMicroseconds(INT64_MAX), true, 0},
        {"the largest milliseconds", YDeadline::afterMilliseconds(INT64_MAX), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const YDeadline& d = c.deadline;
        EXPECT_EQ(d.isNever(), c.never);
        if (c.never) {
            EXPECT_FALSE(d.passed());
            EXPECT_EQ(d.pollMilliseconds(), -1);
            EXPECT_EQ(d.left(), YDeadline::Clock::duration::max());
            EXPECT_EQ(d.when(), YDeadline::Clock::time_point::max());
            EXPECT_GT(d.leftTimespec().tv_sec, 99LL * 365 * 24 * 3600);
            continue;
        }
        const int poll = d.pollMilliseconds();
        EXPECT_GE(poll, 0);
        EXPECT_LE(poll, c.atMostMilliseconds) << "rounded up, at most INT_MAX";
        if (c.atMostMilliseconds == 0) {
            EXPECT_TRUE(d.passed());
            EXPECT_EQ(d.left(), YDeadline::Clock::duration::zero());
            EXPECT_EQ(deadlineTestNanoseconds(d.leftTimespec()), 0);
        }
        if (c.atMostMilliseconds >= 3600000) {
            EXPECT_FALSE(d.passed());
            EXPECT_GT(poll, c.atMostMilliseconds - 60000);
            const timespec left = d.leftTimespec();
            EXPECT_GE(left.tv_nsec, 0);
            EXPECT_LT(left.tv_nsec, 1000000000);
            EXPECT_LE(deadlineTestNanoseconds(left), std::chrono::nanoseconds(d.left()).count() + 1000000000);
        }
    }
}

TEST(YDeadline, RealtimeEndIsTheWallClockPlusWhatIsLeft)
{
    timespec before;
    clock_gettime(CLOCK_REALTIME, &before);
    const YDeadline d = YDeadline::after(2.75);
    const timespec end = d.realtime();
    timespec after;
    clock_gettime(CLOCK_REALTIME, &after);
    EXPECT_GE(end.tv_nsec, 0);
    EXPECT_LT(end.tv_nsec, 1000000000);
    const int64_t from = deadlineTestNanoseconds(end) - 2750000000;
    // Between the wall clock before the deadline was made and after its end was read (a step of
    // the wall clock in between aside).
    EXPECT_LE(from, deadlineTestNanoseconds(after));
    EXPECT_GE(from, deadlineTestNanoseconds(before) - 1000000);
    // A passed deadline ends now.
    const timespec now = YDeadline::after(0).realtime();
    timespec later;
    clock_gettime(CLOCK_REALTIME, &later);
    EXPECT_LE(deadlineTestNanoseconds(now), deadlineTestNanoseconds(later));
}

} // namespace
