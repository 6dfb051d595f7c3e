/*
 * Checks the policy's four switches twice: on an object made directly, and through the static
 * readers of HVGlobalPolicy, which go by the installed policy.
 */
#include "Engine/RFB/HVGlobalPolicyImpl.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "Tests/Support/NamesTest.h"

#include <gtest/gtest.h>

namespace {

TEST(HVGlobalPolicyImpl, FreshPolicyAllowsEverythingAndForcesNothing)
{
    YSmartPtr<HVGlobalPolicyImpl> policy = YMake<HVGlobalPolicyImpl>();
    EXPECT_TRUE(policy->cloudAllowed());
    EXPECT_TRUE(policy->clipboardAutoSyncAllowed());
    EXPECT_FALSE(policy->appleVirtualSessionForced());
    EXPECT_TRUE(policy->sleepNotificationAllowed());
}

TEST(HVGlobalPolicyImpl, IsTheSharedPolicyThatTheReadersConsult)
{
    // Looked up by the interface's name, not the implementation's; the cast below then shows which
    // class answered, and the repeated installedPolicy call that it is one shared object.
    const YClassName names[] = {HVGlobalPolicy::kClassName};
    halvane::test::expectNamesFindImplementations(names, halvane::test::Obtained::Shared);

    YSmartPtr<HVGlobalPolicy> installed = HVGlobalPolicy::installedPolicy();
    ASSERT_TRUE(installed);
    EXPECT_TRUE(YCastPtr<HVGlobalPolicyImpl>(installed.get()));
    EXPECT_EQ(installed.get(), HVGlobalPolicy::installedPolicy().get());
    EXPECT_TRUE(HVGlobalPolicy::isCloudAllowed());
    EXPECT_TRUE(HVGlobalPolicy::isClipboardAutosyncAllowed());
    EXPECT_FALSE(HVGlobalPolicy::isAppleVirtualSessionForced());
    EXPECT_TRUE(HVGlobalPolicy::isSleepNotificationAllowed());
}

} // namespace
