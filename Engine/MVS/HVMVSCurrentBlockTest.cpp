// The block being decoded: colour and mask blocks painted into its pixels, and its pixels written
// into the framebuffer clipped to the update and in the framebuffer's byte order.

#include "Engine/MVS/HVMVSCurrentBlock.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

uint32_t hvmvsCurrentBlockPixel(const HVMVSCurrentBlock& block, int32_t x, int32_t y)
{
    uint32_t value = 0;
    std::memcpy(&value, block.pixels() + (y * 8 + x) * 4, sizeof value);
    return value;
}

// A framebuffer of one format, every byte 0x33.
YSmartPtr<RFBFramebuffer> hvmvsCurrentBlockFramebuffer(YBitmapPixelFormat format, int64_t width,
                                                       int64_t height)
{
    YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(format);
    EXPECT_EQ(framebuffer->setPhysicalSize(width, height), kYResultOK);
    std::memset(framebuffer->pixelData(), 0x33, size_t(framebuffer->byteCount()));
    return framebuffer;
}

uint32_t hvmvsCurrentBlockStored(RFBFramebuffer& framebuffer, int64_t x, int64_t y)
{
    const int64_t size = YBitmapBytesPerPixel(framebuffer.pixelFormat());
    uint32_t value = 0;
    std::memcpy(&value, framebuffer.pixelData() + y * framebuffer.rowBytes() + x * size, size_t(size));
    return value;
}

TEST(HVMVSCurrentBlock, AMaskTakesWholeRowsFromItsFirstByteAndPixelsFromOneByteAnOtherRow)
{
    constexpr uint32_t kSet = 0xFFFFFFFFu, kClear = 0xFF000000u;
    struct Case {
        std::vector<uint8_t> bytes; // the mask, then a marker byte
        uint8_t rows[8];            // each row's pixels, first pixel in the top bit
    };
    const Case cases[] = {
        {{0xA0, 0x81, 0xFF, 0x00, 0x0F, 0xAA, 0x01, 0x5C}, {0xFF, 0x81, 0xFF, 0xFF, 0x00, 0x0F, 0xAA, 0x01}},
        {{0xFF, 0x5C}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {{0x00, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x5C}, {0, 0, 0, 0, 0, 0, 0, 0x80}},
    };
    for (const Case& c : cases) {
        HVMVSCurrentBlock block;
        HVMVSBitReader data;
        HVMVSBitReaderInit(&data, c.bytes.data(), c.bytes.data() + c.bytes.size());
        block.mask(&data, kSet, kClear);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                ASSERT_EQ(hvmvsCurrentBlockPixel(block, x, y), (c.rows[y] & (0x80 >> x)) ? kSet : kClear)
                    << "case " << &c - cases << " at " << x << "," << y;
        // Exactly the mask's bytes were taken.
        EXPECT_EQ(BitReadBits(&data, 8), 0x5Cu) << "case " << &c - cases;
    }
}

TEST(HVMVSCurrentBlock, ItsPixelsGoInClippedToTheUpdateAndNoFurther)
{
    struct Case {
        int64_t width, height; // what is left of the update from the block on
        int64_t writtenWidth, writtenHeight;
    };
    for (const Case& c : {Case{8, 8, 8, 8}, Case{3, 5, 3, 5}, Case{20, 12, 8, 8}, Case{1, 9, 1, 8}}) {
        YSmartPtr<RFBFramebuffer> framebuffer = hvmvsCurrentBlockFramebuffer(kYBitmapFormatRGBA32, 24, 24);
        HVMVSCurrentBlock block;
        ASSERT_EQ(block.selectFormat(kYBitmapFormatRGBA32), kYResultOK);
        block.fill(0xFF102030u);
        block.write(framebuffer.get(), 8, 8, c.width, c.height);
        for (int64_t y = 0; y < 24; ++y)
            for (int64_t x = 0; x < 24; ++x) {
                const bool inside = x >= 8 && x < 8 + c.writtenWidth && y >= 8 && y < 8 + c.writtenHeight;
                ASSERT_EQ(hvmvsCurrentBlockStored(*framebuffer, x, y), inside ? 0xFF102030u : 0x33333333u)
                    << c.width << "x" << c.height << " at " << x << "," << y;
            }
    }
}

TEST(HVMVSCurrentBlock, APixelOfTheKernelsByteOrderIsStoredAsTheSameColourInEachFormat)
{
    // Pure red as the kernels make it: R first for RGBA and RGB555, B first for BGRA and RGB565.
    struct Case {
        YBitmapPixelFormat format;
        uint32_t stored;
    };
    const uint32_t red = 0xFF0000FFu; // R, G, B, A in memory order
    for (const Case& c :
         {Case{kYBitmapFormatRGBA32, red}, Case{kYBitmapFormatBGRA32, YPixelSwap(red)},
          Case{kYBitmapFormatRGB555, YPixel32To555(red)}, Case{kYBitmapFormatRGB565, YPixel32To565(red)}}) {
        YSmartPtr<RFBFramebuffer> framebuffer = hvmvsCurrentBlockFramebuffer(c.format, 8, 8);
        HVMVSCurrentBlock block;
        ASSERT_EQ(block.selectFormat(c.format), kYResultOK) << c.format;
        block.fill(block.redFirst() ? red : YPixelSwap(red));
        block.write(framebuffer.get(), 0, 0, 8, 8);
        EXPECT_EQ(hvmvsCurrentBlockStored(*framebuffer, 7, 7), c.stored) << c.format;
    }
    HVMVSCurrentBlock block;
    EXPECT_EQ(block.selectFormat(99), kYResultFail);
}

TEST(HVMVSCurrentBlock, ClearedCoefficientsOfAllThreePlanesGiveTheFlatBlockOfTheTables)
{
    HVMVSTables tables;
    ASSERT_EQ(HVMVSTablesBuild(&tables), 0);
    HVMVSCurrentBlock block;
    ASSERT_EQ(block.selectFormat(kYBitmapFormatRGBA32), kYResultOK);
    block.transform(tables);
    const uint32_t flat = hvmvsCurrentBlockPixel(block, 0, 0);
    // Coefficients left from a block before must not reach the next one.
    for (int32_t plane = 0; plane < 3; ++plane)
        for (int32_t k = 0; k < 64; ++k)
            block.coefficients(plane)[k] = int16_t(plane * 7 + k - 30);
    block.transform(tables);
    ASSERT_NE(hvmvsCurrentBlockPixel(block, 0, 0), flat);
    block.clearCoefficients();
    block.transform(tables);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(hvmvsCurrentBlockPixel(block, x, y), flat) << x << "," << y;
}

} // namespace
