// The VNC session's reconnects on their own: a drop is retried only when the entry asks for it
// and a first frame was shown, a series counts from its second attempt and stops past its
// maximum, the wait doubles to its ceiling and starts short again after a finished series, and
// the finish is remembered until the next pointer event.

#include "Engine/RFB/Session/RFBConnectionReconnects.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RFBConnectionReconnects, ADropIsRetriedOnlyWhenWantedAndOnceUp)
{
    RFBConnectionReconnects reconnects;
    EXPECT_FALSE(reconnects.mayRetry(true)) << "a session that never showed a frame is not retried";
    reconnects.markUp();
    EXPECT_FALSE(reconnects.mayRetry(false));
    EXPECT_TRUE(reconnects.mayRetry(true));
}

TEST(RFBConnectionReconnects, ASeriesCountsWaitsLongerAndStopsPastItsMaximum)
{
    RFBConnectionReconnects reconnects;
    reconnects.markUp();
    EXPECT_TRUE(reconnects.beginAttempt()) << "the first attempt starts the series";
    EXPECT_TRUE(reconnects.isReconnecting());
    EXPECT_EQ(reconnects.count(), 0);
    std::vector<double> waits;
    for (int i = 0; i < 5; ++i) waits.push_back(reconnects.takeDelay());
    EXPECT_EQ(waits, (std::vector<double>{2, 4, 8, 16, 16}));

    int64_t attempts = 1;
    while (reconnects.mayRetry(true)) {
        EXPECT_FALSE(reconnects.beginAttempt());
        ++attempts;
    }
    EXPECT_EQ(reconnects.count(), RFBConnectionReconnects::kMaximumCount + 1);
    EXPECT_EQ(attempts, RFBConnectionReconnects::kMaximumCount + 2);
}

TEST(RFBConnectionReconnects, AFinishedSeriesStartsTheNextOneShort)
{
    RFBConnectionReconnects reconnects;
    reconnects.markUp();
    reconnects.beginAttempt();
    reconnects.beginAttempt();
    reconnects.takeDelay();
    reconnects.takeDelay();
    reconnects.finish();
    EXPECT_FALSE(reconnects.isReconnecting());
    EXPECT_EQ(reconnects.count(), 0);
    EXPECT_EQ(reconnects.nextDelay(), 1.0);
    EXPECT_TRUE(reconnects.isJustFinished());
    reconnects.clearJustFinished();
    EXPECT_FALSE(reconnects.isJustFinished());

    EXPECT_TRUE(reconnects.beginAttempt()) << "the next drop starts a new series";
    EXPECT_EQ(reconnects.takeDelay(), 1.0);
    EXPECT_EQ(reconnects.takeDelay(), 2.0);
}
