// The names test of the image module: every name its code asks the class factory for finds an
// implementation once the registration functions have run. Each registered class adds its line.

#include "RizuDuvadudova/YClassFactory.h"
#include "ZoduDideruz/Image/YImageDecoder.h"
#include "ZoduDideruz/Image/YImageEncoder.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const YClassName kCreatedNames[] = {
    YImageDecoder::kClassName,
    YImageEncoder::kClassName,
};
// clang-format on

TEST(ImageRegistration, EveryNameFindsItsImplementation)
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
