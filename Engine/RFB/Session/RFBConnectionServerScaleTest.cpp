// The Apple server scale of the VNC session on its own: a scale asked for is at most 1.0, the
// change scheduled is the scale wanted when it was scheduled, and forgetting it leaves the wanted
// scale for the next schedule.

#include "Engine/RFB/Session/RFBConnectionServerScale.h"

#include <gtest/gtest.h>

TEST(RFBConnectionServerScale, TheScheduledChangeIsTheWantedScaleAtMostOne)
{
    struct Case {
        double asked;
        double wanted;
    };
    for (const Case& c : {Case{0.5, 0.5}, Case{1.0, 1.0}, Case{2.0, 1.0}}) {
        SCOPED_TRACE(c.asked);
        RFBConnectionServerScale scale;
        scale.want(c.asked);
        EXPECT_EQ(scale.wanted(), c.wanted);
        EXPECT_FALSE(scale.isPending()) << "asking alone schedules nothing";
        scale.schedule();
        scale.want(0.25);
        EXPECT_TRUE(scale.isPending());
        EXPECT_EQ(scale.pendingScale(), c.wanted) << "a later wish waits for its own schedule";
        scale.clearPending();
        EXPECT_FALSE(scale.isPending());
    }
    RFBConnectionServerScale scale;
    scale.want(0.5);
    scale.schedule();
    scale.forgetPending();
    EXPECT_FALSE(scale.isPending());
    EXPECT_EQ(scale.pendingScale(), 1.0);
    EXPECT_EQ(scale.wanted(), 0.5) << "a reconnect schedules the scale the old connection had";
}
