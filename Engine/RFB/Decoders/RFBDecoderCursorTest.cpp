#include "Engine/RFB/Decoders/RFBDecoderCursor.h"

#include "Engine/RFB/Decoders/CursorDecoderTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Fixture = halvane::test::CursorFixture<RFBDecoderCursor>;
using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One wire pixel of each size, its colour as an opaque RGBA32 word, and the framebuffer format
// that decides how 16-bit pixels are read.
struct PixelCase {
    uint8_t bitsPerPixel;
    YBitmapPixelFormat framebufferFormat;
    Bytes wirePixel;
    uint32_t opaque;
};

TEST(RFBDecoderCursor, PixelsOfEachSizeTakeTheirColourWhereTheMaskIsSet)
{
    const PixelCase cases[] = {
        {8, kYBitmapFormatRGBA32, {0x07}, 0xFF0000E0u},                    // BGR233 red
        {16, kYBitmapFormatRGB565, {0x00, 0xF8}, 0xFF0000FFu},             // RGB565 red
        {16, kYBitmapFormatRGB555, {0x00, 0x7C}, 0xFF0000F8u},             // RGB555 red
        {32, kYBitmapFormatRGBA32, {0x56, 0x34, 0x12, 0x00}, 0xFF123456u}, // alpha forced to 255
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.bitsPerPixel) << " bits, framebuffer " << c.framebufferFormat);
        // 3 x 2 cursor: every pixel the same colour; mask rows 101 and 010.
        Bytes pixels;
        for (int i = 0; i < 6; ++i)
            pixels = pixels + c.wirePixel;
        Fixture f(c.framebufferFormat, pixels + Bytes{0xA0, 0x40, 0x99});
        ASSERT_EQ(f.decode(c.bitsPerPixel, {5, 1, 3, 2}), kYResultOK);
        EXPECT_EQ(f.decoder->hotspot(), (YIntPoint{5, 1}));
        EXPECT_EQ(f.cursorSize(), (YIntSize{3, 2}));
        EXPECT_EQ(f.pixel(0, 0), c.opaque);
        EXPECT_EQ(f.pixel(1, 0), 0u);
        EXPECT_EQ(f.pixel(2, 0), c.opaque);
        EXPECT_EQ(f.pixel(0, 1), 0u);
        EXPECT_EQ(f.pixel(1, 1), c.opaque);
        EXPECT_EQ(f.pixel(2, 1), 0u);
        EXPECT_EQ(f.remaining(), 1u); // exactly the pixels and the mask were read
    }
}

TEST(RFBDecoderCursor, MaskRowsAreWholeBytesMostSignificantBitFirst)
{
    // One pixel wide: 0x80 is opaque, 0x7F transparent.
    Bytes narrow = Bytes(2 * 4, 0x11) + Bytes{0x80, 0x7F};
    Fixture one(kYBitmapFormatRGBA32, narrow);
    ASSERT_EQ(one.decode(32, {0, 0, 1, 2}), kYResultOK);
    EXPECT_EQ(one.pixel(0, 0), 0xFF111111u);
    EXPECT_EQ(one.pixel(0, 1), 0u);

    // Nine wide: two mask bytes a row, the ninth pixel in the second byte's top bit.
    Bytes wide = Bytes(9 * 2 * 4, 0x22) + Bytes{0x80, 0x80, 0x7F, 0x7F};
    Fixture nine(kYBitmapFormatRGBA32, wide);
    ASSERT_EQ(nine.decode(32, {0, 0, 9, 2}), kYResultOK);
    for (int64_t x = 0; x < 9; ++x) {
        bool firstRowOpaque = x == 0 || x == 8;
        bool secondRowOpaque = x >= 1 && x <= 7;
        EXPECT_EQ(nine.pixel(x, 0), firstRowOpaque ? 0xFF222222u : 0u) << x;
        EXPECT_EQ(nine.pixel(x, 1), secondRowOpaque ? 0xFF222222u : 0u) << x;
    }
    EXPECT_EQ(nine.remaining(), 0u);
}

TEST(RFBDecoderCursor, EmptyCursorReadsNothing)
{
    Fixture f(kYBitmapFormatRGBA32, {1, 2, 3});
    EXPECT_EQ(f.decode(32, {3, 4, 0, 0}), kYResultOK);
    EXPECT_EQ(f.cursorSize(), (YIntSize{0, 0}));
    EXPECT_EQ(f.decoder->hotspot(), (YIntPoint{3, 4}));
    EXPECT_EQ(f.remaining(), 3u);
}

TEST(RFBDecoderCursor, OversizedCursorIsSkippedAndKeepsTheOldOne)
{
    // A 2 x 1 cursor first, then 1025 x 1 at 8 bits (1025 pixels, 129 mask bytes), then a marker.
    Bytes stream = Bytes{1, 2, 0xC0} + Bytes(1025 + 129, 0x55) + Bytes{0x99};
    Fixture f(kYBitmapFormatRGBA32, stream);
    ASSERT_EQ(f.decode(8, {1, 1, 2, 1}), kYResultOK);
    EXPECT_EQ(f.decode(8, {7, 7, 1025, 1}), kYResultFBInvalidMessageFormat);
    EXPECT_EQ(f.cursorSize(), (YIntSize{2, 1}));
    EXPECT_EQ(f.decoder->hotspot(), (YIntPoint{1, 1}));
    EXPECT_EQ(f.remaining(), 1u); // the stream stays aligned

    // 65535 x 65535 at 32 bits would be 16 GiB: skipped in bounded chunks until the data ends.
    Fixture huge(kYBitmapFormatRGBA32, Bytes(100000, 0x33));
    EXPECT_EQ(huge.decode(32, {0, 0, 65535, 65535}), kYResultEOF);
    EXPECT_LE(huge.source->bufferCapacity(), 128u * 1024);
    EXPECT_EQ(huge.cursorSize(), (YIntSize{0, 0}));
}

TEST(RFBDecoderCursor, TruncatedShapeFailsWithTheReadCode)
{
    Fixture pixels(kYBitmapFormatRGBA32, Bytes(7, 0));
    EXPECT_EQ(pixels.decode(32, {0, 0, 2, 1}), kYResultEOF);
    Fixture mask(kYBitmapFormatRGBA32, Bytes(8, 0));
    EXPECT_EQ(mask.decode(32, {0, 0, 2, 1}), kYResultEOF);
    Fixture f(kYBitmapFormatRGBA32, {});
    EXPECT_EQ(f.decode(24, {0, 0, 1, 1}), kYResultFBUnsupportedColorDepth);
}

TEST(RFBDecoderCursor, BGRAFormatKeepsAlphaInTheTopByte)
{
    Fixture f(kYBitmapFormatRGB565, Bytes{0x00, 0xF8, 0x1F, 0x00, 0x80 | 0x40}, kYBitmapFormatBGRA32);
    ASSERT_EQ(f.decode(16, {0, 0, 2, 1}), kYResultOK);
    EXPECT_EQ(f.decoder->cursorFormat(), kYBitmapFormatBGRA32);
    EXPECT_EQ(f.pixel(0, 0), 0xFFFF0000u); // red, B in the low byte
    EXPECT_EQ(f.pixel(1, 0), 0xFF0000FFu); // blue
}

} // namespace
