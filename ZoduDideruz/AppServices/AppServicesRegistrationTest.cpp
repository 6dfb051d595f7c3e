// The names test of the application services: every name their code asks the class factory for
// finds an implementation once the registration functions have run. Each registered class adds
// its line.

#include "Tests/Support/NamesTest.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YAutostartHelperMac.h"
#include "ZoduDideruz/AppServices/YCloudAppSettings.h"
#include "ZoduDideruz/AppServices/YDeviceInfo.h"
#include "ZoduDideruz/AppServices/YLoginItemList.h"
#include "ZoduDideruz/AppServices/YTimeZone.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const YClassName kSharedNames[] = {
    YAppSettings::kClassName,
    YAutostartHelperMac::kClassName,
    YCloudAppSettings::kClassName,
    YDeviceInfo::kClassName,
    YUserDefaultsFile::kClassName,
};
// clang-format on

const YClassName kCreatedNames[] = {
    YLoginItemList::kClassName,
    YTimeZone::kClassName,
};

TEST(AppServicesRegistration, EveryNameFindsItsImplementation)
{
    halvane::test::expectNamesAreRegistered(kSharedNames, halvane::test::Obtained::Shared);
    halvane::test::expectNamesFindImplementations(kCreatedNames, halvane::test::Obtained::Created);
}

} // namespace
