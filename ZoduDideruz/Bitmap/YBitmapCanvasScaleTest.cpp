/*
 * Checks scaling, nine-part stretching and alpha blending on tiny bitmaps whose results can be
 * worked out by hand. Most cases fill a source with known pixels, draw it through a YBitmapCanvas
 * and read single pixels back from the target. Many bitmaps sit in buffers of exactly their own
 * size, so a stray access can be detected, and some calls have no expectation because running them
 * without a bad access is the check.
 */
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"

#include "ZoduDideruz/Bitmap/YBitmapCanvasTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using halvane::test::makeBitmap;
using halvane::test::pixelAt;
using halvane::test::setPixel;

namespace {

// A bitmap over exactly width x height pixels of a vector, so any read or write outside shows up
// under AddressSanitizer.
struct ExactBitmap {
    // The fill value is written to each byte, not each pixel, so 0x11 reads back as 0x1111 in a
    // 16-bit format and 0x11111111 in a 32-bit one.
    ExactBitmap(YBitmapPixelFormat format, int64_t width, int64_t height, uint8_t fill = 0)
        : memory(static_cast<size_t>(width * height * YBitmapBytesPerPixel(format)), fill)
    {
        // The row length is exactly width times pixel size, so there is no padding to hide an
        // access past a row's end on the last row.
        bitmap = YBitmapGeneric::bitmapWithData(format, width, height, width * YBitmapBytesPerPixel(format),
                                                false, memory.data(), false);
    }
    // Must stay declared before bitmap: the constructor passes memory.data() to it, and members
    // are destroyed in reverse order, so the bitmap reference is released before the pixels go.
    std::vector<uint8_t> memory;
    YSmartPtr<YBitmapGeneric> bitmap;
};

// Two columns onto three give a step of (131072 - 65536) / 2 = 32768, half a source pixel. The
// middle column mixes 0 and 255 to (255 * 32768) >> 16 = 127, or 0x7F, while alpha stays 255
// because both ends have it. The last column is copied unmixed.
TEST(YBitmapCanvasScale, TwoPixelsScaledToThree)
{
    ExactBitmap source(kYBitmapFormatRGBA32, 2, 1);
    setPixel(source.bitmap, 0, 0, 0xFF000000u);
    setPixel(source.bitmap, 1, 0, 0xFFFFFFFFu);
    YSmartPtr<YBitmapGeneric> target = makeBitmap(kYBitmapFormatRGBA32, 3, 1);
    YBitmapCanvas(target).drawBitmapRect(source.bitmap, YIntRect{0, 0, 2, 1}, YIntRect{0, 0, 3, 1});
    EXPECT_EQ(pixelAt(target, 0, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(target, 1, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(pixelAt(target, 2, 0), 0xFFFFFFFFu);

    // The destination partly outside: the pixels inside are the same as unclipped.
    ExactBitmap narrow(kYBitmapFormatRGBA32, 2, 1);
    // Destination columns 1 and 2 land on target pixels 0 and 1. The step still comes from the
    // full width of 3, which is why the values match those above.
    YBitmapCanvas(narrow.bitmap).scaleBitmap32(source.bitmap, YIntRect{0, 0, 2, 1}, YIntRect{-1, 0, 3, 1});
    EXPECT_EQ(pixelAt(narrow.bitmap, 0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(pixelAt(narrow.bitmap, 1, 0), 0xFFFFFFFFu);
}

// With one source row the vertical offset is zero for every destination row, so no second row is
// read. Equal widths give a step of 65536 and zero weights, yet 16-bit pixels before the last
// column are still widened and narrowed, which must return them unchanged.
TEST(YBitmapCanvasScale, OneRowSourceRepeatsDown)
{
    for (YBitmapPixelFormat format : {kYBitmapFormatBGRA32, kYBitmapFormatRGB565, kYBitmapFormatRGB555}) {
        SCOPED_TRACE(YBitmapPixelFormatName(format));
        ExactBitmap source(format, 3, 1);
        for (int64_t x = 0; x < 3; ++x)
            setPixel(source.bitmap, x, 0, static_cast<uint32_t>(0x1234 * (x + 1)) & 0x7FFF);
        ExactBitmap target(format, 3, 4);
        YBitmapCanvas(target.bitmap)
            .drawBitmapRect(source.bitmap, YIntRect{0, 0, 3, 1}, YIntRect{0, 0, 3, 4});
        for (int64_t y = 0; y < 4; ++y)
            for (int64_t x = 0; x < 3; ++x)
                EXPECT_EQ(pixelAt(target.bitmap, x, y), pixelAt(source.bitmap, x, 0));
    }
}

TEST(YBitmapCanvasScale, SixteenBitChannelsMixWidened)
{
    // RGB565 red 31 and 0 mixed half-way: widened 255 and 0, mixed 127, narrowed 15.
    ExactBitmap source(kYBitmapFormatRGB565, 2, 1);
    setPixel(source.bitmap, 0, 0, 0xF800);
    setPixel(source.bitmap, 1, 0, 0x0000);
    ExactBitmap target(kYBitmapFormatRGB565, 3, 1);
    YBitmapCanvas(target.bitmap).scaleBitmap16(source.bitmap, YIntRect{0, 0, 2, 1}, YIntRect{0, 0, 3, 1});
    EXPECT_EQ(pixelAt(target.bitmap, 1, 0), 15u << 11);
    ExactBitmap source555(kYBitmapFormatRGB555, 2, 1);
    // Pixel 1 keeps the zero fill, so the middle column mixes 248 with 0.
    setPixel(source555.bitmap, 0, 0, 0x03E0); // green 31 (widened 248)
    ExactBitmap target555(kYBitmapFormatRGB555, 3, 1);
    YBitmapCanvas(target555.bitmap)
        .scaleBitmap16(source555.bitmap, YIntRect{0, 0, 2, 1}, YIntRect{0, 0, 3, 1});
    EXPECT_EQ(pixelAt(target555.bitmap, 1, 0), 15u << 5); // 124 >> 3
}

TEST(YBitmapCanvasScale, DifferentFormatsScaleNothingButEqualSizesConvert)
{
    ExactBitmap source(kYBitmapFormatRGBA32, 2, 2);
    setPixel(source.bitmap, 0, 0, 0xFF0000FFu);
    // The 0x11 fill makes any write by the two rejected calls visible, so both must run before the
    // converting draw.
    ExactBitmap target(kYBitmapFormatBGRA32, 4, 4, 0x11);
    YBitmapCanvas canvas(target.bitmap);
    canvas.drawBitmapRect(source.bitmap, YIntRect{0, 0, 2, 2}, YIntRect{0, 0, 4, 4});
    EXPECT_EQ(pixelAt(target.bitmap, 0, 0), 0x11111111u);
    canvas.scaleBitmap32(source.bitmap, YIntRect{0, 0, 2, 2}, YIntRect{0, 0, 4, 4});
    EXPECT_EQ(pixelAt(target.bitmap, 0, 0), 0x11111111u);
    // Same size, so the pixel is converted: red moves from the low byte in RGBA to bits 16 to 23
    // in BGRA.
    canvas.drawBitmapRect(source.bitmap, YIntRect{0, 0, 2, 2}, YIntRect{1, 1, 2, 2});
    EXPECT_EQ(pixelAt(target.bitmap, 1, 1), 0xFFFF0000u);
}

TEST(YBitmapCanvasScale, WideAndTallSourcesDoNotOverflow)
{
    // 40000 columns: (sw << 16) passes 2^31.
    ExactBitmap wide(kYBitmapFormatRGBA32, 40000, 1);
    setPixel(wide.bitmap, 0, 0, 0xFF000001u);
    setPixel(wide.bitmap, 39999, 0, 0xFF000002u);
    ExactBitmap two(kYBitmapFormatRGBA32, 2, 1);
    // The step is 39999 * 65536, so the second destination pixel falls exactly on source column
    // 39999.
    YBitmapCanvas(two.bitmap).scaleBitmap32(wide.bitmap, YIntRect{0, 0, 40000, 1}, YIntRect{0, 0, 2, 1});
    EXPECT_EQ(pixelAt(two.bitmap, 0, 0), 0xFF000001u);
    EXPECT_EQ(pixelAt(two.bitmap, 1, 0), 0xFF000002u);

    // 10000 rows into 1000: k * 256 * (sh - 1) passes 2^31 for the later rows.
    ExactBitmap tall(kYBitmapFormatRGBA32, 1, 10000);
    // Only the low byte is set, so the other channels stay zero and one channel's arithmetic
    // predicts the whole pixel.
    for (int64_t y = 0; y < 10000; ++y)
        setPixel(tall.bitmap, 0, y, static_cast<uint32_t>(y % 251));
    ExactBitmap column(kYBitmapFormatRGBA32, 1, 1000);
    YBitmapCanvas(column.bitmap)
        .scaleBitmap32(tall.bitmap, YIntRect{0, 0, 1, 10000}, YIntRect{0, 0, 1, 1000});
    // Row 500 gives p = 1281153, hence source row 5004 with weight 129 * 256. Row 999 lands on
    // source row 9999 with weight zero and has no row below it.
    for (int64_t k : {0, 111, 500, 999}) {
        int64_t p = k * 256 * 9999 / 999;
        int64_t r = p >> 8;
        uint32_t v = static_cast<uint32_t>(p & 255) << 8;
        uint32_t a = static_cast<uint32_t>(r % 251);
        uint32_t b = static_cast<uint32_t>((r + 1) % 251);
        uint32_t expected = r + 1 < 10000 ? (a * (65536 - v) + b * v) >> 16 : a;
        EXPECT_EQ(pixelAt(column.bitmap, 0, k), expected) << k;
    }
    // Source rectangles reaching outside the source are cut to it first.
    ExactBitmap small(kYBitmapFormatRGBA32, 2, 2, 0x40);
    ExactBitmap out(kYBitmapFormatRGBA32, 4, 4);
    // Every byte of the source is 0x40, so any mix of its pixels gives 0x40 again and only the
    // cutting of the rectangle matters.
    YBitmapCanvas(out.bitmap)
        .scaleBitmap32(small.bitmap, YIntRect{-5, -5, 50000, 50000}, YIntRect{0, 0, 4, 4});
    EXPECT_EQ(pixelAt(out.bitmap, 3, 3), 0x40404040u);
    // An empty destination width must return before any scaling step is computed.
    YBitmapCanvas(out.bitmap).scaleBitmap32(small.bitmap, YIntRect{0, 0, 2, 2}, YIntRect{-3, -3, 0, 5});
}

// Cap is 5, band is (20 - 5) - 5 = 10, and the zero extent is raised to a centre of 1. Targets 5
// to 15 therefore repeat source 5, and target 16 resumes at 6. Each pixel stores its own row and
// column, so a wrong mapping on either axis shows.
TEST(YBitmapCanvasScale, NinePartDrawingRepeatsTheCentre)
{
    ExactBitmap source(kYBitmapFormatRGBA32, 10, 10);
    for (int64_t y = 0; y < 10; ++y)
        for (int64_t x = 0; x < 10; ++x)
            setPixel(source.bitmap, x, y, static_cast<uint32_t>(y << 8 | x));
    ExactBitmap target(kYBitmapFormatRGBA32, 20, 20);
    YBitmapCanvas(target.bitmap).drawBitmapStretched(source.bitmap, YRect{0.5, 0.5, 0, 0});
    auto map = [](int64_t t) { return t < 5 ? t : t <= 15 ? 5 : t - 10; };
    for (int64_t t = 0; t < 20; ++t)
        for (int64_t u = 0; u < 20; ++u)
            ASSERT_EQ(pixelAt(target.bitmap, u, t), static_cast<uint32_t>(map(t) << 8 | map(u)))
                << u << "," << t;
}

TEST(YBitmapCanvasScale, NinePartRowsPastTheSourceAreSkipped)
{
    // Centre (0, 0.5, 0, 0.8): cap 5, band 2, centre height 8: target rows 5 and 7 would read
    // source row 12, and the rows after the band rows 13 on; all are left alone.
    ExactBitmap source(kYBitmapFormatRGB565, 10, 10, 0x22);
    ExactBitmap target(kYBitmapFormatRGB565, 20, 20, 0x11);
    // Horizontally the cap is 0 and the centre 1, so all columns read source column 0. Row 6 is
    // the only row inside the band and takes source row 5.
    YBitmapCanvas(target.bitmap).drawBitmapStretched(source.bitmap, YRect{0, 0.5, 0, 0.8});
    for (int64_t t = 0; t < 20; ++t) {
        bool copied = t < 5 || t == 6;
        EXPECT_EQ(pixelAt(target.bitmap, 0, t), copied ? 0x2222u : 0x1111u) << t;
    }
    // Unusable fractions draw nothing.
    YBitmapCanvas(target.bitmap).drawBitmapStretched(source.bitmap, YRect{1e300, 0.5, 0, 0});
}

// For the third pixel the weight is 128 / 255, leaving about 99.6 of the 200 grey. Red adds 100
// when premultiplied (199) or about 50.2 when not (149); green adds 50 or about 25.1. Fractions
// are cut off, not rounded.
TEST(YBitmapCanvasScale, BlendingByAlpha)
{
    ExactBitmap source(kYBitmapFormatRGBA32, 3, 1);
    setPixel(source.bitmap, 0, 0, 0x00FFFFFFu); // alpha 0
    setPixel(source.bitmap, 1, 0, 0xFF123456u); // alpha 255
    setPixel(source.bitmap, 2, 0, 0x80003264u); // R 100, G 50, alpha 128
    for (bool premultiplied : {false, true}) {
        ExactBitmap target(kYBitmapFormatRGBA32, 3, 1);
        for (int64_t x = 0; x < 3; ++x)
            setPixel(target.bitmap, x, 0, 0xFFC8C8C8u); // 200 grey
        YBitmapCanvas(target.bitmap).blendBitmap(source.bitmap, 0, 0, premultiplied);
        // Premultiplied, a transparent pixel with colour adds its colour (saturating at 255).
        EXPECT_EQ(pixelAt(target.bitmap, 0, 0), premultiplied ? 0xFFFFFFFFu : 0xFFC8C8C8u);
        EXPECT_EQ(pixelAt(target.bitmap, 1, 0), 0xFF123456u);
        uint32_t mixed = pixelAt(target.bitmap, 2, 0);
        EXPECT_EQ(mixed & 0xFF, premultiplied ? 199u : 149u);
        EXPECT_EQ((mixed >> 8) & 0xFF, premultiplied ? 149u : 124u);
    }
}

// At (-2, -3) only source row 3, columns 2 and 3, is visible, and it lands on target row 0,
// columns 0 and 1.
TEST(YBitmapCanvasScale, BlendingAtNegativePositionsClipsAllEdges)
{
    ExactBitmap source(kYBitmapFormatRGBA32, 4, 4);
    for (int64_t y = 0; y < 4; ++y)
        for (int64_t x = 0; x < 4; ++x)
            setPixel(source.bitmap, x, y, 0xFF000000u | static_cast<uint32_t>(y << 4 | x));
    ExactBitmap target(kYBitmapFormatRGBA32, 4, 4);
    YBitmapCanvas canvas(target.bitmap);
    canvas.blendBitmap(source.bitmap, -2, -3, false);
    for (int64_t y = 0; y < 4; ++y)
        for (int64_t x = 0; x < 4; ++x) {
            uint32_t expected =
                (y == 0 && x < 2) ? 0xFF000000u | static_cast<uint32_t>(3 << 4 | (x + 2)) : 0u;
            EXPECT_EQ(pixelAt(target.bitmap, x, y), expected) << x << "," << y;
        }
    // Only source pixel (0, 0) overlaps the target's last corner.
    canvas.blendBitmap(source.bitmap, 3, 3, false);
    EXPECT_EQ(pixelAt(target.bitmap, 3, 3), 0xFF000000u);
    // The source ends just left of the target here, and the extreme positions that follow must be
    // clipped without overflowing when sizes are added to them.
    canvas.blendBitmap(source.bitmap, -4, 0, false);
    canvas.blendBitmap(source.bitmap, INT64_MIN, INT64_MAX, false);
}

} // namespace
