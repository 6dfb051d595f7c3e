#include "ZoduDideruz/YUDP/YUDPRoundTrip.h"

#include <gtest/gtest.h>

namespace {

TEST(YUDPRoundTrip, SmoothsSamplesAndSetsTheInterval)
{
    YUDPRoundTrip estimate;
    EXPECT_EQ(estimate.smoothedMicroseconds(), 0);
    EXPECT_EQ(estimate.rateForWindow(100000), 0);
    // Samples of nothing or less are ignored.
    EXPECT_DOUBLE_EQ(estimate.sample(0, 4), 4);
    EXPECT_DOUBLE_EQ(estimate.sample(-0.2, 4), 4);
    EXPECT_EQ(estimate.timeout(), 0);

    // First: smoothed 0.1, variation 0.05, time-out 0.3; twice that is below the interval 1.
    EXPECT_DOUBLE_EQ(estimate.sample(0.1, 1), 1);
    EXPECT_DOUBLE_EQ(estimate.smoothed(), 0.1);
    EXPECT_DOUBLE_EQ(estimate.variation(), 0.05);
    EXPECT_NEAR(estimate.timeout(), 0.3, 1e-12);
    EXPECT_EQ(estimate.smoothedMicroseconds(), 100000);
    EXPECT_EQ(estimate.rateForWindow(100000), 1000000);

    // Then: variation 0.75 x 0.05 + 0.25 x |0.1 - 1.0| = 0.2625, smoothed 0.875 x 0.1 + 0.125 x
    // 1.0 = 0.2125, time-out 1.2625: the interval becomes 2.525.
    EXPECT_NEAR(estimate.sample(1.0, 1), 2.525, 1e-12);
    EXPECT_NEAR(estimate.variation(), 0.2625, 1e-12);
    EXPECT_NEAR(estimate.smoothed(), 0.2125, 1e-12);
    // An interval already above twice the time-out goes back to 1 second.
    EXPECT_DOUBLE_EQ(estimate.sample(0.3, 16), 1);
}

} // namespace
