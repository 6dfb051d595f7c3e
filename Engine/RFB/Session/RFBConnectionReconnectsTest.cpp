// The VNC session's reconnect rule on the shared lifecycle, on its own: a drop is retried only
// once a first frame was shown, a series counts from its second attempt and stops past its
// maximum, the wait doubles to its ceiling and starts short again after a finished series, and
// the finish is remembered until the next pointer event.

#include "Engine/RFB/Session/RFBConnectionReconnects.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RFBConnectionReconnects, ADropIsRetriedOnlyOnceUp)
{
    HVSessionLifecycle lifecycle(RFBConnectionReconnects::lifecycleRule());
    EXPECT_FALSE(lifecycle.mayReconnect()) << "a session that never showed a frame is not retried";
    lifecycle.markEstablished();
    EXPECT_TRUE(lifecycle.mayReconnect());
}

TEST(RFBConnectionReconnects, ASeriesCountsWaitsLongerAndStopsPastItsMaximum)
{
    HVSessionLifecycle lifecycle(RFBConnectionReconnects::lifecycleRule());
    lifecycle.markEstablished();
    EXPECT_TRUE(lifecycle.beginAttempt()) << "the first attempt starts the series";
    EXPECT_EQ(RFBConnectionReconnects::countOf(lifecycle), 0);
    std::vector<double> waits;
    for (int i = 0; i < 5; ++i) waits.push_back(lifecycle.takeDelay());
    EXPECT_EQ(waits, (std::vector<double>{2, 4, 8, 16, 16}));

    int64_t attempts = 1;
    while (lifecycle.mayReconnect()) {
        EXPECT_EQ(RFBConnectionReconnects::countOf(lifecycle), attempts - 1);
        EXPECT_FALSE(lifecycle.beginAttempt());
        ++attempts;
    }
    EXPECT_EQ(RFBConnectionReconnects::countOf(lifecycle), RFBConnectionReconnects::kMaximumCount + 1);
    EXPECT_EQ(attempts, RFBConnectionReconnects::kMaximumCount + 2);
}

TEST(RFBConnectionReconnects, AFinishedSeriesStartsTheNextOneShort)
{
    HVSessionLifecycle lifecycle(RFBConnectionReconnects::lifecycleRule());
    lifecycle.markEstablished();
    lifecycle.beginAttempt();
    lifecycle.beginAttempt();
    lifecycle.takeDelay();
    lifecycle.takeDelay();
    ASSERT_TRUE(lifecycle.finishSeries());
    EXPECT_EQ(RFBConnectionReconnects::countOf(lifecycle), 0);
    EXPECT_EQ(lifecycle.nextDelay(), 1.0);

    RFBConnectionReconnects reconnects;
    EXPECT_FALSE(reconnects.isJustFinished());
    reconnects.markJustFinished();
    EXPECT_TRUE(reconnects.isJustFinished());
    reconnects.clearJustFinished();
    EXPECT_FALSE(reconnects.isJustFinished());

    EXPECT_TRUE(lifecycle.beginAttempt()) << "the next drop starts a new series";
    EXPECT_EQ(lifecycle.takeDelay(), 1.0);
    EXPECT_EQ(lifecycle.takeDelay(), 2.0);
}
