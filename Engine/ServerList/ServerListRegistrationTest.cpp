// The names test of the server list: every abstract name that code asks the class factory for
// finds at least one implementation of this module once the registration functions have run,
// and what it makes is of that class. Each class registered here adds its line to the table.

#include "Engine/ServerList/HVDesktopModel.h"
#include "Engine/ServerList/HVKioskModel.h"
#include "Engine/ServerList/HVMobileModel.h"
#include "Engine/ServerList/HVSettingsModelImpl.h"
#include "Engine/ServerList/HVTVModel.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "Tests/Support/NamesTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// clang-format off
const std::vector<YClassName> kRegisteredNames = {
    RFBServerSettings::kClassName,
};
// clang-format on

TEST(ServerListRegistration, EveryAbstractNameFindsItsImplementations)
{
    halvane::test::expectNamesFindImplementations(kRegisteredNames, halvane::test::Obtained::Created);
}

// The four form models, each made by the factory as an HVSettingsModelImpl of its own class.
TEST(ServerListRegistration, TheFourFormModelsAreRegistered)
{
    halvane::test::expectNamesFindImplementations(std::vector<YClassName>{HVSettingsModelImpl::kClassName},
                                                  halvane::test::Obtained::Created, 4);
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    for (YClassName model : {HVDesktopModel::kClassName, HVKioskModel::kClassName, HVTVModel::kClassName,
                             HVMobileModel::kClassName}) {
        SCOPED_TRACE(model);
        ASSERT_NE(factory->indexOfClass(true, model), YNotFound);
        YSmartPtr<YObject> made = factory->createInstance(true, model);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->className(), model);
        EXPECT_TRUE(YCastPtr<HVSettingsModelImpl>(made.get()));
        EXPECT_TRUE(made->cast(HVSettingsModelBuilder::kClassName));
    }
}

} // namespace
