#include "ZoduDideruz/YUDP/YUDPAckPacer.h"

#include <gtest/gtest.h>

namespace {

YUDPPacket yudpAckPacerAck(uint16_t cumulative, uint32_t ranges = 0)
{
    YUDPPacket ack;
    ack.type = kYUDPPacketAck;
    ack.sequenceNumber = cumulative;
    ack.payloadLength = 4 * ranges;
    return ack;
}

// Sends when the pacer says so, as the sender does.
bool yudpAckPacerOffer(YUDPAckPacer& pacer, const YUDPPacket& ack, double time, bool now = false,
                       bool fromRead = false)
{
    if (!pacer.shouldSendNow(ack, now, fromRead, time)) return false;
    pacer.sent(ack, time);
    return true;
}

TEST(YUDPAckPacer, ASecondAcknowledgementWithin50msIsHeldAndDueAfterThem)
{
    YUDPAckPacer pacer;
    EXPECT_TRUE(yudpAckPacerOffer(pacer, yudpAckPacerAck(1), 10.0));
    EXPECT_FALSE(yudpAckPacerOffer(pacer, yudpAckPacerAck(2), 10.01));
    EXPECT_FALSE(yudpAckPacerOffer(pacer, yudpAckPacerAck(3), 10.02));
    EXPECT_TRUE(pacer.pending());
    EXPECT_EQ(pacer.due(10.04), nullptr);
    YUDPPacket* held = pacer.due(10.0501);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->sequenceNumber, 3);
    pacer.sent(*held, 10.0501);
    EXPECT_FALSE(pacer.pending());
    EXPECT_EQ(pacer.due(11), nullptr);
}

TEST(YUDPAckPacer, ProgressRangesAndRequestsGoAtOnce)
{
    struct Case {
        const char* name;
        YUDPPacket ack;
        bool now;
        bool fromRead;
        bool sent;
    };
    const Case cases[] = {
        {"same point", yudpAckPacerAck(10), false, false, false},
        {"two on", yudpAckPacerAck(12), false, false, false},
        {"three on", yudpAckPacerAck(13), false, false, true},
        {"ranges", yudpAckPacerAck(10, 1), false, false, true},
        {"ranges after a read", yudpAckPacerAck(10, 1), false, true, false},
        {"asked at once", yudpAckPacerAck(10), true, true, true},
    };
    for (const Case& c : cases) {
        YUDPAckPacer pacer;
        ASSERT_TRUE(yudpAckPacerOffer(pacer, yudpAckPacerAck(10), 5.0));
        EXPECT_EQ(yudpAckPacerOffer(pacer, c.ack, 5.01, c.now, c.fromRead), c.sent) << c.name;
        EXPECT_EQ(pacer.pending(), !c.sent) << c.name;
    }
    // Across the wrap, 65534 to 1 is three on.
    YUDPAckPacer pacer;
    ASSERT_TRUE(yudpAckPacerOffer(pacer, yudpAckPacerAck(65534), 1.0));
    EXPECT_TRUE(yudpAckPacerOffer(pacer, yudpAckPacerAck(1), 1.01));
    EXPECT_TRUE(yudpAckPacerOffer(pacer, yudpAckPacerAck(1), 1.07));
}

} // namespace
