// The sender's loss bookkeeping of one acknowledgement and its recovery state.

#include "ZoduDideruz/YUDP/YUDPSenderRecovery.h"

#include <gtest/gtest.h>

namespace {

TEST(YUDPSenderRecovery, TheLossMarkFollowsTheNewestNumberAcrossTheWrap)
{
    YUDPSenderRecovery recovery;
    recovery.markLoss(0xFFFE, true);
    // Modulo 65536, 1 is three steps after 0xFFFE, so the mark moves forward across the wrap.
    recovery.markLoss(0x0001, false);
    EXPECT_EQ(recovery.lossMark(), 0x0001);
    // 0xFFFF is larger as a plain integer but two steps before 1, so the mark stays.
    recovery.markLoss(0xFFFF, false);
    EXPECT_EQ(recovery.lossMark(), 0x0001);
    // The first mark of an acknowledgement is taken whatever came before.
    recovery.markLoss(0x0100, true);
    recovery.markLoss(0x00FF, true);
    EXPECT_EQ(recovery.lossMark(), 0x00FF);
}

TEST(YUDPSenderRecovery, FewLossesEnterRecoveryUntilTheCumulativeNumberReachesItsPoint)
{
    YUDPSenderRecovery recovery;
    recovery.beginAck();
    recovery.noteLoss();
    // Four equals kRecoveryLosses, which still counts as few; the point then becomes the mark, 20.
    for (int i = 0; i < 4; ++i) recovery.countNewLoss();
    recovery.markLoss(20, true);
    ASSERT_TRUE(recovery.enterForFewLosses());
    EXPECT_EQ(recovery.state(), 1);
    EXPECT_FALSE(recovery.leaveIfPassed(19));
    EXPECT_TRUE(recovery.inRecovery());
    EXPECT_TRUE(recovery.leaveIfPassed(20));
    EXPECT_EQ(recovery.state(), 0);
    // The state is already 0, so a later number does not report leaving a second time.
    EXPECT_FALSE(recovery.leaveIfPassed(21));

    recovery.beginAck();
    EXPECT_FALSE(recovery.lossSeen());
    EXPECT_EQ(recovery.newlyLost(), 0);
    // Counted from the 0 beginAck restored, five exceeds the limit and the state stays 0.
    for (int i = 0; i < 5; ++i) recovery.countNewLoss();
    EXPECT_FALSE(recovery.enterForFewLosses());
    EXPECT_FALSE(recovery.inRecovery());
}

} // namespace
