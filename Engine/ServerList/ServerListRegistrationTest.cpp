// The names test of the server list: every abstract name that code asks the class factory for
// finds at least one implementation of this module once the registration functions have run,
// and what it makes is of that class. Each class registered here adds its line to the table.

#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// clang-format off
const std::vector<YClassName> kRegisteredNames = {
};
// clang-format on

TEST(ServerListRegistration, EveryAbstractNameFindsItsImplementations)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    for (YClassName name : kRegisteredNames) {
        SCOPED_TRACE(name);
        int64_t count = factory->implementationCount(true, name);
        EXPECT_GE(count, 1);
        for (int64_t variant = 0; variant < count; ++variant) {
            YSmartPtr<YObject> made = factory->createInstance(true, name, variant);
            ASSERT_TRUE(made) << "variant " << variant;
            EXPECT_NE(made->cast(name), nullptr) << "variant " << variant;
        }
    }
}

} // namespace
