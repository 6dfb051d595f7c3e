// The names test of the SSH module: every name its code asks the class factory for finds an
// implementation once the registration functions have run.

#include "ZoduDideruz/SSH/YSSHHelper.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const YClassName kCreatedNames[] = {
    YSSHHelper::kClassName,
};
// clang-format on

TEST(SSHRegistration, EveryNameFindsItsImplementation)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    for (YClassName name : kCreatedNames) {
        SCOPED_TRACE(name);
        EXPECT_NE(factory->indexOfClass(true, name), YNotFound);
        YSmartPtr<YObject> made = factory->createInstance(true, name);
        ASSERT_TRUE(made);
        EXPECT_NE(made->cast(name), nullptr);
    }
}

} // namespace
