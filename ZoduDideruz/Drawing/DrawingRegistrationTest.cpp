// The names test of the drawing module: every name its code asks the class factory for finds an
// implementation once the registration functions have run. Each registered class adds its line.

#include "Tests/Support/NamesTest.h"
#include "ZoduDideruz/Bitmap/MBitmapDrawing.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapPlatform.h"
#include "ZoduDideruz/Bitmap/YFont.h"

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
    ASSERT_NO_FATAL_FAILURE(
        halvane::test::expectNamesFindImplementations(kCreatedNames, halvane::test::Obtained::Created));
    // Bitmaps made by format are now the drawing kind.
    YSmartPtr<YBitmap> bitmap = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
    ASSERT_TRUE(bitmap);
    EXPECT_NE(bitmap->cast(MBitmapDrawing::kClassName), nullptr);
    EXPECT_EQ(bitmap->pixelFormat(), kYBitmapFormatBGRA32);
}

} // namespace
