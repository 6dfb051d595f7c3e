// The sender's retransmission and keep-alive timers.

#include "ZoduDideruz/YUDP/YUDPSenderTimers.h"

#include <gtest/gtest.h>

namespace {

TEST(YUDPSenderTimers, RetransmissionDoublesFromOneSecondUntilItIsGivenUp)
{
    YUDPSenderTimers timers;
    EXPECT_FALSE(timers.retransmissionDue(1e9));
    timers.arm(100, false);
    EXPECT_FALSE(timers.keepAliveDue(1e9));
    EXPECT_FALSE(timers.retransmissionDue(100.9));
    double time = 101;
    int expiries = 0;
    while (timers.retransmissionDue(time) && !timers.retransmissionGivenUp()) {
        ++expiries;
        timers.backOff(time);
        time += timers.retransmissionInterval();
    }
    // 1, 2, 4, 8 and 16 s expire; at 32 s it is given up.
    EXPECT_EQ(expiries, 5);
    EXPECT_EQ(timers.retransmissionInterval(), 32.0);
    timers.arm(time, false);
    EXPECT_EQ(timers.retransmissionInterval(), 1.0);
}

TEST(YUDPSenderTimers, AnIdleConnectionSendsFourKeepAlivesThirtySecondsApart)
{
    YUDPSenderTimers timers;
    timers.arm(0, true);
    EXPECT_FALSE(timers.retransmissionDue(1e9));
    double time = 30;
    for (uint16_t sent = 0; sent < 4; ++sent) {
        ASSERT_FALSE(timers.keepAliveDue(time - 0.01));
        ASSERT_TRUE(timers.keepAliveDue(time));
        ASSERT_FALSE(timers.keepAliveGivenUp());
        const YUDPPacket& packet = timers.nextKeepAlive(uint16_t(40 + sent));
        EXPECT_EQ(packet.type, kYUDPPacketData);
        EXPECT_EQ(packet.payloadLength, 0u);
        EXPECT_EQ(packet.transmissionNumber, 40 + sent);
        timers.keepAliveSent(time);
        time += 30;
    }
    EXPECT_TRUE(timers.keepAliveGivenUp());
    // Traffic counts them from none again.
    timers.arm(time, true);
    EXPECT_FALSE(timers.keepAliveGivenUp());
}

} // namespace
