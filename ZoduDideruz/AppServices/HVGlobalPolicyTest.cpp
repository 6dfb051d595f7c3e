#include "ZoduDideruz/AppServices/HVGlobalPolicy.h"

#include <gtest/gtest.h>

namespace {

// This module registers no policy, so the readers give the answers of a program without one.
TEST(HVGlobalPolicy, WithoutAnInstalledPolicyNothingIsForbiddenOrForced)
{
    EXPECT_FALSE(HVGlobalPolicy::installedPolicy());
    EXPECT_TRUE(HVGlobalPolicy::isCloudAllowed());
    EXPECT_TRUE(HVGlobalPolicy::isClipboardAutosyncAllowed());
    EXPECT_FALSE(HVGlobalPolicy::isAppleVirtualSessionForced());
    EXPECT_TRUE(HVGlobalPolicy::isSleepNotificationAllowed());
}

} // namespace
