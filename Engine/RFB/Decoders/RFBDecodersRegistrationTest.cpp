// The names test of the decoders: the abstract decoder name finds every registered decoder, and
// each makes an object of that name.

#include "Engine/RFB/Decoders/RFBDecoder.h"
#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const YClassName kCreatedNames[] = {
    RFBDecoder::kClassName,
};
// clang-format on

TEST(RFBDecodersRegistration, EveryNameFindsItsImplementations)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    for (YClassName name : kCreatedNames) {
        SCOPED_TRACE(name);
        int64_t count = factory->implementationCount(true, name);
        EXPECT_GE(count, 4);
        for (int64_t variant = 0; variant < count; ++variant) {
            YSmartPtr<YObject> made = factory->createInstance(true, name, variant);
            ASSERT_TRUE(made) << "variant " << variant;
            EXPECT_NE(made->cast(name), nullptr) << "variant " << variant;
        }
    }
}

} // namespace
