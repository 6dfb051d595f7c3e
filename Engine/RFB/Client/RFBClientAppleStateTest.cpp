// An Apple server's display flag reaches the session only when it changes.

#include "Engine/RFB/Client/RFBClientAppleState.h"

#include <gtest/gtest.h>

namespace {

TEST(RFBClientAppleState, TheDisplayFlagIsTakenFirstAndThenOnlyWhenItChanges)
{
    RFBClientAppleState state;
    EXPECT_TRUE(state.takeDisplayFlag(false));
    EXPECT_FALSE(state.takeDisplayFlag(false));
    EXPECT_TRUE(state.takeDisplayFlag(true));
    EXPECT_FALSE(state.takeDisplayFlag(true));
    EXPECT_TRUE(state.takeDisplayFlag(false));
}

} // namespace
