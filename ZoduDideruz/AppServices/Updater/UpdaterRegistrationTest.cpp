// The names test of the updater: the shared updater is found once the registration functions
// have run. No UI controller is registered below the application shell.

#include "Tests/Support/NamesTest.h"
#include "ZoduDideruz/AppServices/Updater/YUpdater.h"
#include "ZoduDideruz/AppServices/Updater/YUpdaterUIController.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

namespace {

const YClassName kSharedNames[] = {YUpdater::kClassName};

TEST(UpdaterRegistration, EveryNameFindsItsImplementation)
{
    halvane::test::expectNamesAreRegistered(kSharedNames, halvane::test::Obtained::Shared);
    YSmartPtr<YUpdater> updater = YUpdater::sharedUpdater();
    ASSERT_TRUE(updater);
    EXPECT_EQ(updater.get(), YUpdater::sharedUpdater().get());
    EXPECT_EQ(YClassFactory::sharedFactory()->implementationCount(true, YUpdaterUIController::kClassName), 0);
    EXPECT_FALSE(updater->controller());
    EXPECT_TRUE(YCastPtr<MDownloadQueueDelegate>(updater.get()));
}

} // namespace
