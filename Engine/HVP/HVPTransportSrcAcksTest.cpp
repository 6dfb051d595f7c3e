// A transport source's acknowledgements on their own, on times the test gives: none before the
// agent asks or after it asks for none, one due each time the interval has passed since the last
// one sent, and the channel bytes and the time of the last of them counted for it.

#include "Engine/HVP/HVPTransportSrcAcks.h"

#include <gtest/gtest.h>

TEST(HVPTransportSrcAcks, OneIsDueEachIntervalAfterTheAgentAsks)
{
    HVPTransportSrcAcks acks;
    EXPECT_FALSE(acks.isAnswering());
    EXPECT_FALSE(acks.isDue(1000000000)) << "nothing asked";

    acks.request(50000, 1000000);
    EXPECT_TRUE(acks.isAnswering());
    EXPECT_FALSE(acks.isDue(1049999));
    EXPECT_DOUBLE_EQ(acks.secondsUntilDue(1020000), 0.03);
    EXPECT_TRUE(acks.isDue(1050000));
    EXPECT_DOUBLE_EQ(acks.secondsUntilDue(1200000), 0.0) << "late: due at once, never a negative wait";
    acks.noteSent(1200000);
    EXPECT_FALSE(acks.isDue(1249999)) << "the interval counts from the one sent";
    EXPECT_TRUE(acks.isDue(1250000));

    acks.request(-1, 1300000);
    EXPECT_FALSE(acks.isAnswering());
    EXPECT_FALSE(acks.isDue(9000000));
    acks.request(0, 1300000);
    EXPECT_FALSE(acks.isAnswering()) << "an interval of 0 answers nothing";
}

TEST(HVPTransportSrcAcks, CountsTheChannelBytesAndWhenTheLastCame)
{
    HVPTransportSrcAcks acks;
    EXPECT_EQ(acks.receivedBytes(), 0u);
    acks.noteData(1400, 10);
    acks.noteData(0, 20);
    acks.noteData(65536, 30);
    EXPECT_EQ(acks.receivedBytes(), 66936u);
    EXPECT_EQ(acks.lastDataTime(), 30);
    acks.request(-1, 40);
    EXPECT_EQ(acks.receivedBytes(), 66936u) << "the count goes on whether or not the agent asks";
}
