#include "ZoduDideruz/YUDP/YUDPAckInbox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

YUDPPacket yudpAckInboxAck(uint16_t cumulative)
{
    YUDPPacket ack;
    ack.type = kYUDPPacketAck;
    ack.sequenceNumber = cumulative;
    ack.payloadLength = 4;
    ack.setAckRange(0, uint16_t(cumulative + 2), uint16_t(cumulative + 3));
    return ack;
}

std::vector<uint16_t> yudpAckInboxTake(YUDPAckInbox* inbox)
{
    std::vector<YUDPPacket*> taken;
    inbox->take(&taken);
    std::vector<uint16_t> cumulative;
    for (const YUDPPacket* ack : taken) {
        cumulative.push_back(ack->sequenceNumber);
        uint16_t first = 0, last = 0;
        ack->ackRange(0, &first, &last);
        EXPECT_EQ(first, uint16_t(ack->sequenceNumber + 2));
        EXPECT_EQ(last, uint16_t(ack->sequenceNumber + 3));
    }
    inbox->giveBack(&taken);
    EXPECT_TRUE(taken.empty());
    return cumulative;
}

TEST(YUDPAckInbox, CopiesComeOutOldestFirstAndAFullInboxDropsTheOldest)
{
    YUDPAckInbox inbox;
    YUDPPacket ack = yudpAckInboxAck(1);
    inbox.post(ack);
    // The inbox holds its own copy: the caller's record is reused for the next datagram.
    ack.sequenceNumber = 99;
    inbox.post(yudpAckInboxAck(2));
    EXPECT_EQ(yudpAckInboxTake(&inbox), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(inbox.waiting(), 0u);
    EXPECT_TRUE(yudpAckInboxTake(&inbox).empty());

    const size_t posted = YUDPAckInbox::kCapacity + 6;
    for (size_t i = 1; i <= posted; ++i)
        inbox.post(yudpAckInboxAck(uint16_t(i)));
    EXPECT_EQ(inbox.waiting(), YUDPAckInbox::kCapacity);
    const std::vector<uint16_t> kept = yudpAckInboxTake(&inbox);
    ASSERT_EQ(kept.size(), YUDPAckInbox::kCapacity);
    EXPECT_EQ(kept.front(), 7);
    EXPECT_EQ(kept.back(), uint16_t(posted));
}

} // namespace
