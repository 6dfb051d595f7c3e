// The names test of the drawing module: every name its code asks the class factory for finds an
// implementation once the registration functions have run. Each registered class adds its line.

#include "RizuDuvadudova/YClassFactory.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapPlatform.h"
#include "ZoduDideruz/Bitmap/YFont.h"
#include "ZoduDideruz/Bitmap/MBitmapDrawing.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const YClassName kCreatedNames[] = {
    YBitmapPlatform::kClassName,
    YFont::kClassName,
};
// clang-format on

TEST(DrawingRegistration, EveryNameFindsItsImplementation)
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
    // Bitmaps made by format are now the drawing kind.
    YSmartPtr<YBitmap> bitmap = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
    ASSERT_TRUE(bitmap);
    EXPECT_NE(bitmap->cast(MBitmapDrawing::kClassName), nullptr);
    EXPECT_EQ(bitmap->pixelFormat(), kYBitmapFormatBGRA32);
}

} // namespace
