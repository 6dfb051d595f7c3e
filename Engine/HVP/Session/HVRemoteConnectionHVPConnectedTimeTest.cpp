// The HVP session's connected time on a clock the test moves: the spans between starts and stops
// add up, a stop without a start adds nothing, and a second start begins the span anew.

#include "Engine/HVP/Session/HVRemoteConnectionHVPConnectedTime.h"

#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

TEST(HVRemoteConnectionHVPConnectedTime, SpansBetweenStartsAndStopsAddUp)
{
    halvane::test::FakeClock clock;
    HVRemoteConnectionHVPConnectedTime time;
    time.stop();
    EXPECT_EQ(time.seconds(), 0.0) << "a stop before any start";

    time.start();
    EXPECT_TRUE(time.isCounting());
    clock.advanceMicroseconds(1500000);
    EXPECT_EQ(time.seconds(), 0.0) << "only a stop adds the running span";
    time.stop();
    EXPECT_FALSE(time.isCounting());
    EXPECT_DOUBLE_EQ(time.seconds(), 1.5);

    clock.advanceSeconds(10); // disconnected: not counted
    time.stop();
    time.start();
    clock.advanceSeconds(2);
    time.start(); // a new start forgets the span so far, as a reconnect's does
    clock.advanceMicroseconds(250000);
    time.stop();
    EXPECT_DOUBLE_EQ(time.seconds(), 1.75);
}
