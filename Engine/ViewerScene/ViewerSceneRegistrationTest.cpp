// The names test of the viewer scene: every abstract name its users ask the class factory for
// finds an implementation of that name once the registration functions have run. Each
// registered class adds its line.

#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const YClassName kCreatedNames[] = {
    MHVPRenderer::kClassName,
};
// clang-format on

TEST(ViewerSceneRegistration, EveryNameFindsItsImplementations)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    for (YClassName name : kCreatedNames) {
        SCOPED_TRACE(name);
        int64_t count = factory->implementationCount(true, name);
        EXPECT_GE(count, 1);
        for (int64_t variant = 0; variant < count; ++variant) {
            YSmartPtr<YObject> made = factory->createInstance(true, name, variant);
            ASSERT_TRUE(made);
            EXPECT_NE(made->cast(name), nullptr);
        }
    }
}

} // namespace
