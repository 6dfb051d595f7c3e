// The connection request's attempts.

#include "ZoduDideruz/YUDP/YUDPSenderConnectRequest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(YUDPSenderConnectRequest, IsSentEveryHalfSecondSixTimesUntilAccepted)
{
    YUDPSenderConnectRequest request;
    EXPECT_FALSE(request.isPending());
    // With nothing queued even a huge time is not due, because the null request is checked before
    // the time.
    EXPECT_FALSE(request.isDue(1e9));
    request.queue(65536, 10);
    ASSERT_TRUE(request.isDue(10));
    double time = 10;
    for (uint16_t attempt = 1; attempt <= 6; ++attempt) {
        ASSERT_TRUE(request.isDue(time));
        ASSERT_FALSE(request.isExhausted());
        const YUDPPacket& packet = request.attempt(attempt);
        EXPECT_EQ(packet.type, kYUDPPacketConnectRequest);
        EXPECT_EQ(packet.receiveWindow, 65536u);
        EXPECT_EQ(packet.attemptNumber, attempt);
        EXPECT_EQ(std::memcmp(packet.signature, kYUDPSignature, sizeof kYUDPSignature), 0);
        request.sent(time);
        // Sent at 10, the next attempt is due at 10.5: 10.49 is too early, and the next pass asks
        // at exactly 10.5.
        EXPECT_FALSE(request.isDue(time + 0.49));
        time += 0.5;
    }
    // The sixth send reaches kAttempts; before it the count was 5, so the last pass was still
    // allowed.
    EXPECT_TRUE(request.isExhausted());
    request.accepted();
    EXPECT_FALSE(request.isPending());
    EXPECT_FALSE(request.isDue(1e9));
}

} // namespace
