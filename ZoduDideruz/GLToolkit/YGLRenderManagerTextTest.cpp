#include "ZoduDideruz/GLToolkit/YGLRenderManagerText.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <gtest/gtest.h>

namespace {

// Text is measured on one 1 × 1 scratch bitmap, made on first use and again after a release
// (the fonts themselves are measured by the drawn label tests).
TEST(YGLRenderManagerText, MeasuresOnOneScratchBitmapMadeOnFirstUse)
{
    YGLRenderManagerText text;
    YBitmap* scratch = text.scratchBitmap();
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(scratch->size(), (YIntSize{1, 1}));
    EXPECT_EQ(text.scratchBitmap(), scratch);
    text.release();
    ASSERT_NE(text.scratchBitmap(), nullptr);
    EXPECT_EQ(text.scratchBitmap()->size(), (YIntSize{1, 1}));
}

} // namespace
