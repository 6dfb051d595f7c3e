// The names test of the application services: every name their code asks the class factory for
// finds an implementation once the registration functions have run. Each registered class adds
// its line.

#include "RizuDuvadudova/YClassFactory.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YCloudAppSettings.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const YClassName kSharedNames[] = {
    YAppSettings::kClassName,
    YCloudAppSettings::kClassName,
    YUserDefaultsFile::kClassName,
};
// clang-format on

TEST(AppServicesRegistration, EveryNameFindsItsImplementation)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    for (YClassName name : kSharedNames) {
        SCOPED_TRACE(name);
        EXPECT_GE(factory->implementationCount(true, name) + (factory->indexOfClass(true, name) != YNotFound),
                  1);
        YSmartPtr<YObject> shared = factory->sharedInstance(true, name);
        ASSERT_TRUE(shared);
        EXPECT_NE(shared->cast(name), nullptr);
    }
}

} // namespace
