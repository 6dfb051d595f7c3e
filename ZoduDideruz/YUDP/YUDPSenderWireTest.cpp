// The payload room of the sender's packets in clear and enciphered.

#include "ZoduDideruz/YUDP/YUDPSenderWire.h"

#include "RizuDuvadudova/YData.h"

#include <gtest/gtest.h>

namespace {

TEST(YUDPSenderWire, EncipheredPayloadsLeaveRoomForTheEnvelopeAndAShortKeyLeavesThemInClear)
{
    YUDPSenderWire wire(nullptr, nullptr, 1400, nullptr);
    EXPECT_FALSE(wire.encrypts());
    EXPECT_EQ(wire.dataSegmentSize(), 1400 - kYUDPDataHeaderSize);
    EXPECT_EQ(wire.messageSegmentSize(), 1400 - kYUDPMessageHeaderSize);
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_EQ(wire.setEncryptionKey(YData::dataWithBytes(key, sizeof key)), 0);
    EXPECT_TRUE(wire.encrypts());
    EXPECT_EQ(wire.dataSegmentSize(), (1400 - kYUDPDataHeaderSize) / 16 * 16 - 3);
    EXPECT_EQ(wire.messageSegmentSize(), (1400u - 10) / 16 * 16);
    EXPECT_EQ(wire.setEncryptionKey(YData::dataWithBytes(key, 15)), kYResultInvalidArguments);
    EXPECT_FALSE(wire.encrypts());
    EXPECT_EQ(wire.dataSegmentSize(), 1400 - kYUDPDataHeaderSize);
    ASSERT_EQ(wire.setEncryptionKey(YData::dataWithBytes(key, sizeof key)), 0);
    EXPECT_EQ(wire.setEncryptionKey(nullptr), 0);
    EXPECT_FALSE(wire.encrypts());
}

} // namespace
