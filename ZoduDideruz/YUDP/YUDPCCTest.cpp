#include "ZoduDideruz/YUDP/YUDPCC.h"
#include "ZoduDideruz/YUDP/YUDPCCCubic.h"

#include <gtest/gtest.h>

namespace {

TEST(YUDPCC, StartsWithFourSegmentsAndHalfThePeerWindow)
{
    YSmartPtr<YUDPCC> ccObject = YMake<YUDPCC>(1048576, 1372);
    YUDPCC& cc = *ccObject;
    YSmartPtr<YUDPCCCubic> cubicObject = YMake<YUDPCCCubic>(1048576, 1372);
    YUDPCCCubic& cubic = *cubicObject;
    for (MYUDPCC* controller : {YCastPtr<MYUDPCC>(&cc), YCastPtr<MYUDPCC>(&cubic)}) {
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->window(), 5464);
        EXPECT_EQ(controller->slowStartThreshold(), 524288);
        controller->setPeerWindow(100000);
        EXPECT_EQ(controller->slowStartThreshold(), 50000);
        EXPECT_EQ(controller->window(), 5464);
    }
    EXPECT_EQ(cc.segmentSize(), 1366);
    cc.setEncrypted(true);
    EXPECT_EQ(cc.segmentSize(), 1357);
    EXPECT_EQ(YCastPtr<YUDPCC>(&cubic), &cubic);
}

TEST(YUDPCC, SlowStartGrowsOnlyWhileTheWindowIsInUse)
{
    YSmartPtr<YUDPCC> ccObject = YMake<YUDPCC>(1048576, 1372);
    YUDPCC& cc = *ccObject;
    cc.onAck(1366, 1000, 0.01, 1);
    EXPECT_EQ(cc.window(), 5464);
    cc.onAck(1366, 4200, 0.01, 1);
    EXPECT_EQ(cc.window(), 6830);
}

TEST(YUDPCC, LossesHalveOrQuarterButKeepFourSegments)
{
    struct Case {
        int64_t window;
        int64_t lost;
        int64_t expected;
    };
    for (const Case& c : {Case{100000, 3, 50000}, Case{100000, 20, 50000}, Case{100000, 21, 25000},
                          Case{100000, 25, 25000}, Case{8000, 3, 5464}, Case{8000, 25, 5464}}) {
        YSmartPtr<YUDPCC> ccObject = YMake<YUDPCC>(1048576, 1372);
    YUDPCC& cc = *ccObject;
        // From 5464 by slow start to exactly the window: acknowledge the difference at once.
        cc.onAck(c.window - cc.window(), cc.window(), 0.01, 1);
        ASSERT_EQ(cc.window(), c.window);
        cc.onLoss(c.lost);
        EXPECT_EQ(cc.window(), c.expected) << c.window << " " << c.lost;
        EXPECT_EQ(cc.slowStartThreshold(), c.expected) << c.window << " " << c.lost;
    }
}

TEST(YUDPCC, CongestionAvoidanceAddsOneSegmentPerWindow)
{
    YSmartPtr<YUDPCC> ccObject = YMake<YUDPCC>(1048576, 1372);
    YUDPCC& cc = *ccObject;
    cc.onAck(100000 - cc.window(), cc.window(), 0.01, 1);
    cc.onLoss(3);
    cc.setPeerWindow(2 * 49999); // window 50000 over the threshold: congestion avoidance
    for (int i = 0; i < 49; ++i)
        cc.onAck(1000, 49000, 0.01, 1);
    EXPECT_EQ(cc.window(), 50000);
    cc.onAck(1000, 49000, 0.01, 1);
    EXPECT_EQ(cc.window(), 50000 + 1366);
    // Bytes acknowledged while the window is not in use count, but earn nothing until it is.
    for (int i = 0; i < 60; ++i)
        cc.onAck(1000, 0, 0.01, 1);
    EXPECT_EQ(cc.window(), 51366);
    cc.onAck(1000, 51366, 0.01, 1);
    EXPECT_EQ(cc.window(), 51366 + 1366);
    cc.exitRecovery();
    cc.onTimeout();
    EXPECT_EQ(cc.window(), 5464);
    EXPECT_EQ(cc.slowStartThreshold(), 49999);
}

TEST(YUDPCCCubic, LossKeepsEightTenthsAndRemembersTheMaximum)
{
    YSmartPtr<YUDPCCCubic> cubicObject = YMake<YUDPCCCubic>(1048576, 1372);
    YUDPCCCubic& cubic = *cubicObject;
    cubic.onAck(100000 - cubic.window(), cubic.window(), 0.01, 1);
    ASSERT_EQ(cubic.window(), 100000);
    cubic.onLoss(3);
    EXPECT_EQ(cubic.lastMaximumWindow(), 100000);
    EXPECT_EQ(cubic.window(), 80000);
    EXPECT_EQ(cubic.slowStartThreshold(), 80000);
    // Below the last maximum, fast convergence keeps 0.9 of the window as the maximum.
    cubic.onLoss(3);
    EXPECT_EQ(cubic.lastMaximumWindow(), 72000);
    EXPECT_EQ(cubic.window(), 64000);
    cubic.onTimeout();
    EXPECT_EQ(cubic.window(), 5464);
    EXPECT_EQ(cubic.lastMaximumWindow(), 0);
    EXPECT_EQ(cubic.slowStartThreshold(), 64000);
}

TEST(YUDPCCCubic, GrowsTowardsTheLastMaximumAlongTheCubic)
{
    YSmartPtr<YUDPCCCubic> cubicObject = YMake<YUDPCCCubic>(1048576, 1372);
    YUDPCCCubic& cubic = *cubicObject;
    cubic.onAck(100000 - cubic.window(), cubic.window(), 0.05, 1);
    cubic.onLoss(3);
    cubic.setPeerWindow(2 * 79999); // window 80000 over the threshold
    // The smallest delay seen is 50 ms. The epoch starts at 10 s: K = (20000 / 0.4)^(1/3) = 36.84 s, the target 80081 after the
    // 50 ms delay, so 80000 / 81 = 987 bytes earn one segment.
    cubic.onAck(500, 80000, 0.05, 10);
    EXPECT_EQ(cubic.window(), 80000);
    cubic.onAck(500, 80000, 0.05, 10);
    EXPECT_EQ(cubic.window(), 80000 + 1366);
    // Now the target is below the window: a hundred windows' worth is needed.
    cubic.onAck(80000, 81366, 0.05, 10);
    EXPECT_EQ(cubic.window(), 81366);
    // At K the target is W_max: 81366 / 18634 = 4 bytes earn a segment.
    cubic.onAck(5, 81366, 0.05, 10 + 36.85);
    EXPECT_EQ(cubic.window(), 81366 + 1366);
    // Not in use: no growth.
    cubic.onAck(1000, 0, 0.05, 100);
    EXPECT_EQ(cubic.window(), 82732);
}

} // namespace
