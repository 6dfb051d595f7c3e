/*
 * Checks the generic bitmap from allocation to export: how a size becomes padded storage, what a
 * refused size leaves behind, who owns the pixels and what createCGImage hands on. A bitmap made
 * from a format alone has no storage, so the tests call setSize before they write pixels. The
 * expected byte counts spell out the padding rule, so a change to that rule must change them too.
 * Ownership and sharing are checked by comparing pointers, since equal contents would not tell a
 * copy from the original.
 */
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/Bitmap/YBitmapImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string text(const YString* s)
{
    return s ? s->UTF8String() : "(none)";
}

TEST(YBitmapGeneric, SetSizePadsRowsAndKeepsSpareRows)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    // Before the first setSize the size in bytes reads -1 rather than 0, together with a null
    // pixel pointer.
    EXPECT_EQ(bitmap->dataSize(), -1);
    EXPECT_EQ(bitmap->pixels(), nullptr);
    ASSERT_EQ(bitmap->setSize(10, 3), kYResultOK);
    // Ten pixels are padded to 16, and 16 * 4 bytes give 64.
    EXPECT_EQ(bitmap->bytesPerRow(), 64);
    // 1024 is 16 rows of 64 bytes, although only 3 were asked for; size() still reports the 10 x 3
    // picture.
    EXPECT_EQ(bitmap->dataSize(), 1024);
    EXPECT_EQ(bitmap->size(), (YIntSize{10, 3}));
    EXPECT_EQ(bitmap->pixelsOfRow(2), bitmap->pixels() + 128);
    uint8_t* storage = bitmap->pixels();
    // The marker byte shows that setting the same size again keeps both the block and its
    // contents.
    storage[0] = 0x5A;
    ASSERT_EQ(bitmap->setSize(10, 3), kYResultOK);
    EXPECT_EQ(bitmap->pixels(), storage);
    EXPECT_EQ(bitmap->pixels()[0], 0x5A);

    YSmartPtr<YBitmapGeneric> small = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGB565);
    ASSERT_EQ(small->setSize(9, 8), kYResultOK);
    EXPECT_EQ(small->bytesPerRow(), 32);   // 16 pixels of 2 bytes
    EXPECT_EQ(small->dataSize(), 32 * 16); // 8 rows and 8 spare ones
}

TEST(YBitmapGeneric, SetSizeWithBytesPerRowTakesTheLongerRow)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGB565);
    ASSERT_EQ(bitmap->setSizeWithBytesPerRow(10, 3, 16), kYResultOK);
    // Ten RGB565 pixels need 20 bytes, so the 16 asked for is too short and is raised. Neither
    // padding nor spare rows are added here: 20 * 3 = 60.
    EXPECT_EQ(bitmap->bytesPerRow(), 20);
    EXPECT_EQ(bitmap->dataSize(), 60);
    ASSERT_EQ(bitmap->setSizeWithBytesPerRow(10, 3, 64), kYResultOK);
    // The 64 asked for exceeds the 20 needed and is kept as it is, giving 64 * 3 = 192.
    EXPECT_EQ(bitmap->bytesPerRow(), 64);
    EXPECT_EQ(bitmap->dataSize(), 192);
}

TEST(YBitmapGeneric, BadSizesLeaveNoStorage)
{
    const int64_t huge = std::numeric_limits<int64_t>::max();
    struct Case {
        int64_t width, height;
        // huge / 4 is 2^61 - 1: one unpadded row of 4-byte pixels still fits in 64 bits, but three
        // do not. With 2^32 x 2^32 each side is harmless alone and the product overflows, so
        // checking the sides separately is not enough.
        YResult result;
    } cases[] = {{-1, 4, kYResultInvalidArguments}, {4, -1, kYResultInvalidArguments},
                 {huge, 1, kYResultOverflow},       {1, huge, kYResultOverflow},
                 {huge / 4, 3, kYResultOverflow},   {int64_t{1} << 32, int64_t{1} << 32, kYResultOverflow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatBGRA32);
        // A valid size comes first, so the checks below prove that a refused size drops existing
        // storage instead of keeping the old picture.
        ASSERT_EQ(bitmap->setSize(8, 8), kYResultOK);
        EXPECT_EQ(bitmap->setSize(c.width, c.height), c.result);
        EXPECT_EQ(bitmap->pixels(), nullptr);
        EXPECT_EQ(bitmap->dataSize(), -1);
        EXPECT_EQ(bitmap->size(), (YIntSize{0, 0}));
        // The variant with an explicit row length must refuse the same sizes with the same
        // results.
        EXPECT_EQ(bitmap->setSizeWithBytesPerRow(c.width, c.height, 0), c.result);
        EXPECT_EQ(bitmap->pixels(), nullptr);
    }
}

TEST(YBitmapGeneric, BitmapOverCallerMemoryNeverFreesIt)
{
    // Two rows of four 4-byte pixels, 32 bytes without padding, filled with 7 so that a stray
    // write or a wrong copy shows.
    std::vector<uint8_t> memory(4 * 4 * 2, 7);
    YSmartPtr<YBitmapGeneric> bitmap =
        YBitmapGeneric::bitmapWithData(kYBitmapFormatRGBA32, 4, 2, 16, false, memory.data(), false);
    ASSERT_TRUE(bitmap);
    EXPECT_FALSE(bitmap->ownsPixels());
    EXPECT_EQ(bitmap->pixels(), memory.data());
    // Borrowed memory counts just the 2 rows of 16 bytes, with no spare rows, since the bitmap may
    // not assume more than the caller gave.
    EXPECT_EQ(bitmap->dataSize(), 32);
    // A resize takes new storage of its own; the caller's vector stays the caller's (ASan would
    // report a free of it, or a leak of the new storage).
    ASSERT_EQ(bitmap->setSize(20, 20), kYResultOK);
    EXPECT_TRUE(bitmap->ownsPixels());
    EXPECT_NE(bitmap->pixels(), memory.data());
    EXPECT_EQ(memory[0], 7);

    // With copy true the bytes are copied into padded storage.
    YSmartPtr<YBitmapGeneric> copied =
        YBitmapGeneric::bitmapWithData(kYBitmapFormatRGBA32, 4, 2, 16, true, memory.data(), true);
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->ownsPixels());
    EXPECT_TRUE(copied->isFlipped());
    // The copy has 256 bytes for a 32-byte picture, so the comparison below covers only the first
    // 32.
    EXPECT_EQ(copied->dataSize(), 16 * 16);
    EXPECT_EQ(std::memcmp(copied->pixels(), memory.data(), 32), 0);

    // The temporary returned by copy() dies at the end of this statement, so again has to hold a
    // reference of its own.
    YSmartPtr<YBitmapGeneric> again = YCast<YBitmapGeneric>(copied->copy().get());
    ASSERT_TRUE(again);
    EXPECT_NE(again->pixels(), copied->pixels());
    EXPECT_EQ(std::memcmp(again->pixels(), memory.data(), 32), 0);
    EXPECT_TRUE(again->isFlipped());

    // A row shorter than the width, negative sizes and missing memory are refused.
    EXPECT_FALSE(YBitmapGeneric::bitmapWithData(kYBitmapFormatRGBA32, 4, 2, 15, false, memory.data(), false));
    EXPECT_FALSE(
        YBitmapGeneric::bitmapWithData(kYBitmapFormatRGBA32, -4, 2, 16, false, memory.data(), false));
    EXPECT_FALSE(YBitmapGeneric::bitmapWithData(kYBitmapFormatRGBA32, 4, 2, 16, false, nullptr, false));
}

TEST(YBitmapGeneric, DescriptionAndCasts)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatBGRA32);
    ASSERT_EQ(bitmap->setSize(640, 480), kYResultOK);
    // The last number is the row length: 640 * 4 = 2560, a width that needs no padding.
    EXPECT_EQ(text(bitmap->description()), "<YBitmap BGRA32 640x480 2560>");
    // A cast succeeds for the class itself and for its base, so code that knows only YBitmap can
    // still find the bitmap.
    EXPECT_NE(bitmap->cast(YBitmap::kClassName), nullptr);
    EXPECT_NE(bitmap->cast(YBitmapGeneric::kClassName), nullptr);
    EXPECT_EQ(std::string(bitmap->className()), "YBitmapGeneric");
    EXPECT_EQ(bitmap->nativeImage(), nullptr);

    // Without a registered platform bitmap the generic one serves.
    YSmartPtr<YBitmap> made = YBitmap::bitmapWithFormat(kYBitmapFormatRGB555);
    ASSERT_TRUE(made);
    EXPECT_NE(made->cast(YBitmapGeneric::kClassName), nullptr);
    EXPECT_EQ(made->pixelFormat(), kYBitmapFormatRGB555);
    EXPECT_EQ(made->dataSize(), -1);
}

// The export: 16-bit formats are converted, 32-bit ones shared or (flipped) copied bottom-up.
TEST(YBitmapGeneric, ExportConvertsSixteenBitPixels)
{
    struct Case {
        YBitmapPixelFormat format;
        uint16_t pixel;
        // Traced for 0x8410 in RGB565: red 16, green 32, blue 16. Red gives 16 << 3 | 16 >> 2 =
        // 0x84 and green 32 << 2 | 32 >> 4 = 0x82. RGB555 does not replicate the top bits, so full
        // white stops at 31 << 3 = 0xF8.
        uint8_t expected[4];
    } cases[] = {{kYBitmapFormatRGB555, 0x7FFF, {0xF8, 0xF8, 0xF8, 0xFF}},
                 {kYBitmapFormatRGB565, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
                 {kYBitmapFormatRGB565, 0x8410, {0x84, 0x82, 0x84, 0xFF}}};
    for (const Case& c : cases) {
        YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(c.format);
        ASSERT_EQ(bitmap->setSize(3, 2), kYResultOK);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                std::memcpy(bitmap->pixelsOfRow(y) + x * 2, &c.pixel, 2);
        YSmartPtr<YBitmapImage> image = bitmap->createCGImage();
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->sharesPixels());
        EXPECT_FALSE(image->isPremultiplied());
        EXPECT_EQ(image->layout(), YBitmapImageLayout::RGBA);
        // The converted copy is packed, 3 pixels of 4 bytes, whatever the padding of the source
        // rows.
        EXPECT_EQ(image->bytesPerRow(), 12);
        EXPECT_EQ(image->width(), 3);
        EXPECT_EQ(image->height(), 2);
        // The last pixel of the last row is compared because a wrong source or target row length
        // would show there first.
        EXPECT_EQ(std::memcmp(image->row(1) + 8, c.expected, 4), 0);
    }
}

TEST(YBitmapGeneric, ExportOfThirtyTwoBitBitmaps)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatBGRA32);
    ASSERT_EQ(bitmap->setSize(2, 3), kYResultOK);
    // Each row is filled with its own number, 1 to 3, over its 8 visible bytes, so the row order
    // can be read back after the export.
    for (int y = 0; y < 3; ++y)
        std::memset(bitmap->pixelsOfRow(y), y + 1, 8);
    YSmartPtr<YBitmapImage> shared = bitmap->createCGImage();
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->sharesPixels());
    EXPECT_EQ(shared->bytes(), bitmap->pixels());
    EXPECT_EQ(shared->layout(), YBitmapImageLayout::BGRA);
    EXPECT_EQ(shared->bytesPerRow(), bitmap->bytesPerRow());

    bitmap->setFlipped(true);
    YSmartPtr<YBitmapImage> flipped = bitmap->createCGImage();
    ASSERT_TRUE(flipped);
    EXPECT_FALSE(flipped->sharesPixels());
    // Stored row 2, filled with 3, becomes the top row of the export, hence 3 - y.
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(flipped->row(y)[0], 3 - y) << "row " << y;

    // The shared record keeps the bitmap alive.
    YBitmapGeneric* raw = bitmap.get();
    // raw holds no reference, so the read below is valid only through the one that the shared
    // record keeps.
    bitmap = nullptr;
    EXPECT_EQ(shared->bytes(), raw->pixels());
}

TEST(YBitmapGeneric, ExportOfUnknownFormatLogsAndGivesNothing)
{
    // The capture has to exist before the export that writes the message.
    halvane::test::LogCapture log;
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(7);
    // An unknown format still gets storage, because every number other than the two 16-bit formats
    // counts as 4 bytes per pixel.
    ASSERT_EQ(bitmap->setSize(4, 4), kYResultOK);
    EXPECT_FALSE(bitmap->createCGImage());
    EXPECT_TRUE(log.contains("YBitmap", kYLogLevelDebug, "unsupported format 7"));
    // An unknown format has no name, which leaves two spaces in a row; 32 is four pixels padded to
    // 8, times 4 bytes.
    EXPECT_EQ(text(bitmap->description()), "<YBitmap  4x4 32>");
    // No storage: nothing to export.
    EXPECT_FALSE(YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32)->createCGImage());
}

} // namespace
