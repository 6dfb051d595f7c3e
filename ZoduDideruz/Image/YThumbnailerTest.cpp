/*
 * Checks the thumbnailer's modes by the size and pixels of its cached bitmap, and its refusals by
 * the null they return. A two-coloured picture with a tinted middle shows, from single pixels,
 * which source columns reached the thumbnail. The tests encode to PNG but examine the encoded
 * bytes only for their signature.
 */
#include "ZoduDideruz/Image/YThumbnailer.h"

#include "RizuDuvadudova/YMutableData.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Image/YImageEncoder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr uint32_t kRed = 0xFF0000FF;

// 200 x 100 RGBA32: the left half green, the right half blue, so crops show which part was kept.
YSmartPtr<YBitmapGeneric> source()
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    EXPECT_EQ(bitmap->setSize(200, 100), kYResultOK);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            // Red is the lowest byte of the word and alpha the highest, so setting 0x80 adds red
            // without touching the green or blue that tells the halves apart.
            uint32_t word = x < 100 ? 0xFF00FF00u : 0xFFFF0000u;
            if (x >= 50 && x < 150) word |= 0x80; // a red tint on the middle half
            std::memcpy(bitmap->pixelsOfRow(y) + x * 4, &word, 4);
        }
    return bitmap;
}

uint32_t at(const YBitmap* bitmap, int64_t x, int64_t y)
{
    uint32_t word;
    // Copying the four bytes avoids reading a word through a byte pointer.
    std::memcpy(&word, bitmap->pixelsOfRow(y) + x * 4, 4);
    return word;
}

TEST(YThumbnailer, FourModesOfA200By100PictureInA100By100Box)
{
    YSmartPtr<YImageEncoder> encoder = YImageEncoder::encoderForType(kYImageTypePNG);
    YSmartPtr<YThumbnailer> thumbnailer = YThumbnailer::thumbnailerWithSize(100, 100, encoder.get());
    YSmartPtr<YBitmapGeneric> picture = source();

    YSmartPtr<YMutableData> fit = thumbnailer->thumbnailOfBitmap(picture.get(), 3, kRed);
    ASSERT_TRUE(fit);
    EXPECT_EQ(std::memcmp(fit->bytes(), "\x89PNG", 4), 0);
    EXPECT_EQ(thumbnailer->thumbnailBitmap()->size().width, 100);
    EXPECT_EQ(thumbnailer->thumbnailBitmap()->size().height, 50);

    ASSERT_TRUE(thumbnailer->thumbnailOfBitmap(picture.get(), 2, kRed));
    // The pixels must be checked before the next call, which draws into the same cached bitmap.
    YBitmapGeneric* stretched = thumbnailer->thumbnailBitmap();
    EXPECT_EQ(stretched->size().width, 100);
    EXPECT_EQ(stretched->size().height, 100);
    // Column 10 comes from about source column 20 and column 90 from about 180, both outside the
    // tinted range of 50 to 149.
    EXPECT_EQ(at(stretched, 10, 99), 0xFF00FF00u);
    EXPECT_EQ(at(stretched, 90, 0), 0xFFFF0000u);

    ASSERT_TRUE(thumbnailer->thumbnailOfBitmap(picture.get(), 1, kRed));
    YBitmapGeneric* boxed = thumbnailer->thumbnailBitmap();
    EXPECT_EQ(boxed->size().height, 100);
    // The picture is scaled to 100 x 50 and starts at row (100 - 50) / 2 = 25. Rows 24 and 75 are
    // the bar rows next to it, 25 and 74 its own first and last.
    for (int64_t y : {0, 24, 75, 99})
        EXPECT_EQ(at(boxed, 50, y), kRed) << y;
    for (int64_t y : {25, 74})
        EXPECT_NE(at(boxed, 5, y), kRed) << y;
    EXPECT_EQ(at(boxed, 5, 50), 0xFF00FF00u);

    // Fill and crop keeps the source's middle (50, 0, 100, 100): all of it tinted.
    ASSERT_TRUE(thumbnailer->thumbnailOfBitmap(picture.get(), 0, kRed));
    YBitmapGeneric* cropped = thumbnailer->thumbnailBitmap();
    EXPECT_EQ(cropped->size().width, 100);
    // Column 0 shows source column 50 and column 99 shows 149, the two ends of the tint, so a crop
    // shifted outwards would lose the 0x80.
    EXPECT_EQ(at(cropped, 0, 50), 0xFF00FF80u);
    EXPECT_EQ(at(cropped, 99, 50), 0xFFFF0080u);
}

TEST(YThumbnailer, FitSizeAndEmptySizes)
{
    EXPECT_EQ(YThumbnailer::fitSize(200, 100, 100, 100).width, 100);
    EXPECT_EQ(YThumbnailer::fitSize(200, 100, 100, 100).height, 50);
    EXPECT_EQ(YThumbnailer::fitSize(100, 200, 100, 100).width, 50);
    EXPECT_EQ(YThumbnailer::fitSize(0, 200, 100, 100).width, 0);

    YSmartPtr<YImageEncoder> encoder = YImageEncoder::encoderForType(kYImageTypePNG);
    YSmartPtr<YBitmapGeneric> picture = source();
    EXPECT_FALSE(YThumbnailer::thumbnailerWithSize(0, 100, encoder.get())->thumbnailOfBitmap(picture.get(), 3, 0));
    YSmartPtr<YThumbnailer> thumbnailer = YThumbnailer::thumbnailerWithSize(64, 64, encoder.get());
    EXPECT_FALSE(thumbnailer->thumbnailOfBitmapRect(picture.get(), 3, 0, YIntRect{0, 0, 0, 10}));
    // The right edge would be 150 + 100 = 250, beyond the source's width of 200.
    EXPECT_FALSE(thumbnailer->thumbnailOfBitmapRect(picture.get(), 3, 0, YIntRect{150, 0, 100, 10}));
    EXPECT_FALSE(thumbnailer->thumbnailOfBitmap(nullptr, 3, 0));
    // The cached bitmap follows the source format.
    YSmartPtr<YBitmapGeneric> sixteen = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGB555);
    ASSERT_EQ(sixteen->setSize(32, 16), kYResultOK);
    std::memset(sixteen->pixels(), 0, static_cast<size_t>(sixteen->dataSize()));
    // The refused calls above returned before making a thumbnail, so this call creates it, in the
    // source's format.
    ASSERT_TRUE(thumbnailer->thumbnailOfBitmap(sixteen.get(), 2, 0));
    EXPECT_EQ(thumbnailer->thumbnailBitmap()->pixelFormat(), kYBitmapFormatRGB555);
}

} // namespace
