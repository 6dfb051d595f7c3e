#include "ZoduDideruz/GLToolkit/YGLRenderManagerFrameClock.h"

#include <gtest/gtest.h>

namespace {

TEST(YGLRenderManagerFrameClock, TheDeltaIsTheTimeSinceTheLastFrameAndZeroAfterAnIdleOne)
{
    YGLRenderManagerFrameClock clock;
    clock.tick(10.0, false);
    EXPECT_FLOAT_EQ(clock.frameDelta(), 0);
    clock.tick(10.25, false);
    EXPECT_FLOAT_EQ(clock.frameDelta(), 0.25f);
    clock.tick(12.0, true);
    EXPECT_FLOAT_EQ(clock.frameDelta(), 0);
    clock.tick(12.5, false);
    EXPECT_FLOAT_EQ(clock.frameDelta(), 0.5f);
}

// Counted from the first frame after the clock runs, the rate is worked out once more than a
// second has passed, and only while it is shown.
TEST(YGLRenderManagerFrameClock, TheRateIsWorkedOutAboutOnceASecondWhileShown)
{
    YGLRenderManagerFrameClock clock;
    clock.tick(10.0, false);
    EXPECT_FALSE(clock.tick(10.5, false));
    EXPECT_FLOAT_EQ(clock.fps(), 0);
    clock.setShowsFPS(true);
    EXPECT_FALSE(clock.tick(11.0, false));
    EXPECT_FALSE(clock.tick(11.5, false));
    EXPECT_FALSE(clock.tick(12.0, false)); // exactly a second: not yet
    EXPECT_TRUE(clock.tick(12.5, false));
    EXPECT_FLOAT_EQ(clock.fps(), float(3 / 1.5));
    EXPECT_FALSE(clock.tick(13.0, false));
}

} // namespace
