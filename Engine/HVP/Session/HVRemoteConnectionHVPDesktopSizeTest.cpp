// How big an HVP session asks for its video, without an agent: the size question goes once per
// connection, the scale changes only by more than a trace (or back to 1), and shrinks sizes only
// while scaling is on.

#include "Engine/HVP/Session/HVRemoteConnectionHVPDesktopSize.h"

#include <gtest/gtest.h>

#include <limits>

TEST(HVRemoteConnectionHVPDesktopSize, TheSizeIsAskedForOncePerConnection)
{
    HVRemoteConnectionHVPDesktopSize size;
    EXPECT_FALSE(size.usesCustomSize());
    EXPECT_TRUE(size.useCustomSize());
    EXPECT_TRUE(size.usesCustomSize());
    EXPECT_FALSE(size.useCustomSize()) << "asked already: the session goes on";
    size.setViewResizable(true);
    size.reset();
    EXPECT_FALSE(size.usesCustomSize());
    EXPECT_FALSE(size.isViewResizable());
    EXPECT_TRUE(size.useCustomSize()) << "a new connection asks again";
}

TEST(HVRemoteConnectionHVPDesktopSize, TheScaleChangesByMoreThanATraceOrBackToOne)
{
    HVRemoteConnectionHVPDesktopSize size;
    const struct {
        double scale;
        bool changed;
        double after;
    } steps[] = {
        {1.0, false, 1.0},      {0.5, true, 0.5},        {0.500001, false, 0.5},
        {0.75, true, 0.75},     {std::numeric_limits<double>::quiet_NaN(), false, 0.75},
        {0.999995, true, 0.999995}, {1.0, true, 1.0}, // within a trace of 1, yet back to 1 is a change
        {1.0, false, 1.0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.scale);
        EXPECT_EQ(size.takeServerScale(s.scale), s.changed);
        EXPECT_EQ(size.serverScale(), s.after);
    }
    size.takeServerScale(0.5);
    size.reset();
    EXPECT_EQ(size.serverScale(), 0.5) << "the scale outlives a reconnect";
}

TEST(HVRemoteConnectionHVPDesktopSize, TheScaleShrinksSizesOnlyWhileScalingIsOn)
{
    HVRemoteConnectionHVPDesktopSize size;
    EXPECT_EQ(size.scaled(YIntSize{2880, 1800}, true).width, 2880);
    size.takeServerScale(0.333);
    const YIntSize shrunk = size.scaled(YIntSize{2880, 1801}, true);
    EXPECT_EQ(shrunk.width, 959) << "truncated toward zero";
    EXPECT_EQ(shrunk.height, 599);
    EXPECT_EQ(size.scaled(YIntSize{2880, 1800}, false).width, 2880);
}
