// The RDP session's desktop size without a channel: a view size proposed with and without an
// autofit profile, the scaled size for the server, and a requested resize that waits for the
// display control channel (logging its first wait only) and is over once sent.

#include "RDP/client/RDPConnectionDesktopSize.h"

#include <gtest/gtest.h>

using Step = RDPConnectionDesktopSize::ResizeStep;

// A size is requested only with an autofit profile and only when it differs from the last one;
// the size itself is kept either way.
TEST(RDPConnectionDesktopSize, AProposedSizeRequestsAResizeOnlyWhenNewAndAutofit)
{
    RDPConnectionDesktopSize size;
    EXPECT_TRUE(size.needsSize());
    size.propose(800, 600, false);
    EXPECT_FALSE(size.isResizeRequested());
    EXPECT_FALSE(size.needsSize());
    size.propose(800, 600, true);
    EXPECT_FALSE(size.isResizeRequested()) << "the same size again";
    size.propose(1280, 600, true);
    EXPECT_TRUE(size.isResizeRequested());
    int64_t width = 0, height = 0;
    size.scaledSize(false, &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 600);
}

// The plain scale or the retina scale multiplies the view's size, truncated to whole pixels.
TEST(RDPConnectionDesktopSize, TheServersSizeIsTheViewsTimesTheChosenScale)
{
    const struct {
        bool retina;
        int64_t width, height;
    } cases[] = {{false, 1500, 1125}, {true, 2000, 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retina);
        RDPConnectionDesktopSize size;
        size.setSize(2000, 1500);
        size.setScales(0.75, 1.0);
        int64_t width = 0, height = 0;
        size.scaledSize(c.retina, &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    RDPConnectionDesktopSize odd;
    odd.setSize(1001, 701);
    odd.setScales(1.5, 2.0);
    int64_t width = 0, height = 0;
    odd.scaledSize(false, &width, &height);
    EXPECT_EQ(width, 1501);
    EXPECT_EQ(height, 1051);
}

// A request waits while the channel is missing or has no capabilities, logging only its first
// wait; once sent, the next request's wait is logged again. A new attempt's channel waits anew.
TEST(RDPConnectionDesktopSize, ARequestedResizeWaitsForDisplayControlAndLogsOnce)
{
    RDPConnectionDesktopSize size;
    EXPECT_EQ(size.nextStep(true), Step::kNone);
    size.requestResize();
    EXPECT_EQ(size.nextStep(true), Step::kWaitLogged);
    EXPECT_EQ(size.nextStep(true), Step::kWait);
    size.markDisplayControlReady();
    EXPECT_EQ(size.nextStep(false), Step::kWait) << "capabilities but no channel in this attempt";
    EXPECT_EQ(size.nextStep(true), Step::kSend);
    EXPECT_TRUE(size.isResizeRequested()) << "a step is not a send";
    size.resizeSent();
    EXPECT_FALSE(size.isResizeRequested());
    EXPECT_EQ(size.nextStep(true), Step::kNone);

    size.resetDisplayControl();
    EXPECT_FALSE(size.isDisplayControlReady());
    size.requestResize();
    EXPECT_EQ(size.nextStep(true), Step::kWaitLogged);
}
