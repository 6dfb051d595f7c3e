// The pixel byte order follows the framebuffer's format.

#include "Engine/MVS/HVMVSPixelKernels.h"

#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A flat block: only the DCs, so every pixel of the block is the same colour.
uint32_t hvmvsKernelsTestFirstPixel(const HVMVSPixelKernels& kernels, const HVMVSTables& tables)
{
    auto block = std::make_unique<HVMVSWorkBlock>();
    *block = HVMVSWorkBlock{};
    block->coefficients[0][0] = 40;
    block->coefficients[2][0] = 30;
    kernels.transform(tables, block.get());
    return uint32_t(block->pixels[0]) << 16 | uint32_t(block->pixels[1]) << 8 | block->pixels[2];
}

TEST(HVMVSPixelKernels, RedComesFirstForRGBAAnd555AndLastForBGRAAnd565)
{
    HVMVSTables tables;
    ASSERT_EQ(HVMVSTablesBuild(&tables), 0);
    HVMVSPixelKernels kernels;
    ASSERT_EQ(kernels.select(kYBitmapFormatRGBA32), 0);
    const uint32_t rgb = hvmvsKernelsTestFirstPixel(kernels, tables);
    EXPECT_NE(rgb >> 16, rgb & 0xFF) << "the test colour must tell red from blue";
    struct Case {
        YBitmapPixelFormat format;
        bool redFirst;
    };
    for (const Case& c : {Case{kYBitmapFormatRGBA32, true}, Case{kYBitmapFormatRGB555, true},
                          Case{kYBitmapFormatBGRA32, false}, Case{kYBitmapFormatRGB565, false}}) {
        ASSERT_EQ(kernels.select(c.format), 0) << c.format;
        EXPECT_EQ(kernels.redFirst(), c.redFirst) << c.format;
        const uint32_t swapped = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16;
        EXPECT_EQ(hvmvsKernelsTestFirstPixel(kernels, tables), c.redFirst ? rgb : swapped) << c.format;
    }
    // An unknown format is refused and the choice before stays.
    EXPECT_EQ(kernels.select(99), kYResultFail);
    EXPECT_FALSE(kernels.redFirst());
}

} // namespace
