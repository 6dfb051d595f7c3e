// The cloud session's wait before it registers again after failures.

#include "ZoduDideruz/HTTPProto/GS/HVGSConnectionReconnectWait.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Covers three rules of the wait: it doubles, it stops at the limit, and reset() returns it to the
// first value.
TEST(HVGSConnectionReconnectWait, TheWaitDoublesUpToTwoMinutesAndAnAnswerStartsItAgain)
{
    HVGSConnectionReconnectWait reconnect;
    std::vector<double> waits;
    for (int i = 0; i < 7; ++i) {
        // Read before grow(), so the list begins with the first wait. After 80 the doubling would
        // give 160, which is cut to 120, and the seventh turn shows that it stays there.
        waits.push_back(reconnect.wait());
        reconnect.grow();
    }
    EXPECT_EQ(waits, (std::vector<double>{5, 10, 20, 40, 80, 120, 120}));
    reconnect.reset();
    EXPECT_EQ(reconnect.wait(), 5.0);
}

TEST(HVGSConnectionReconnectWait, AServiceFailureWaitsHalfAMinuteAtLeastAndNeverShortensTheWait)
{
    for (int i = 0; i < 50; ++i) {
        HVGSConnectionReconnectWait reconnect;
        reconnect.spreadAfterServerFailure();
        EXPECT_GE(reconnect.wait(), 30.0);
        EXPECT_LE(reconnect.wait(), 89.0);
    }
    HVGSConnectionReconnectWait longer;
    // Five steps already reach the limit (5, 10, 20, 40, 80, 120) and the sixth stays on it. That
    // is above the longest spread of 89, so the spread has to leave it alone.
    for (int i = 0; i < 6; ++i) longer.grow();
    longer.spreadAfterServerFailure();
    EXPECT_EQ(longer.wait(), 120.0);
}

} // namespace
