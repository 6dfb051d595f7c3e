// The video client's frame rate on its own, on times the test gives: the frames of each span of
// more than a second over its length, the rate kept between two such spans.

#include "Engine/HVP/Client/VideoClient/HVPVideoClientFrameRate.h"

#include <gtest/gtest.h>

TEST(HVPVideoClientFrameRate, IsTakenAnewOnceMoreThanASecondHasPassed)
{
    HVPVideoClientFrameRate rate;
    EXPECT_DOUBLE_EQ(rate.framesPerSecond(), 0.0);
    rate.count(4000000); // the first frame closes the span since the clock's start
    EXPECT_DOUBLE_EQ(rate.framesPerSecond(), 0.25);
    for (int64_t frame = 1; frame <= 30; ++frame) rate.count(4000000 + frame * 40000); // 25 a second, for 1.2 s
    EXPECT_DOUBLE_EQ(rate.framesPerSecond(), 26.0 / 1.04) << "taken at the 26th frame, 1.04 s on";
    rate.count(5040000 + 1000000);
    EXPECT_DOUBLE_EQ(rate.framesPerSecond(), 26.0 / 1.04) << "exactly a second since: not yet";
    rate.count(5040000 + 2000000);
    EXPECT_DOUBLE_EQ(rate.framesPerSecond(), 6.0 / 2.0) << "the four after the 26th and the two since, over 2 s";
}
