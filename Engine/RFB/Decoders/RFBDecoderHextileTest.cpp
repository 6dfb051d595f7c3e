#include "Engine/RFB/Decoders/RFBDecoderHextile.h"

#include "Engine/RFB/Decoders/DecoderTestSupport.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::DecoderFixture;
using Bytes = std::vector<uint8_t>;

// A 32-bit pixel as on the wire.
Bytes px(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

RFBDecoderHextile* hextile(const DecoderFixture& f)
{
    return YCastPtr<RFBDecoderHextile>(f.decoder.get());
}

TEST(RFBDecoderHextile, PlainTileWithoutBackgroundFillsZero)
{
    DecoderFixture f(5, kYBitmapFormatRGBA32, 8, 8, {0});
    EXPECT_EQ(f.decode(32, {0, 0, 4, 4}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0u);
    EXPECT_EQ(f.pixel(3, 3), 0u);
    EXPECT_EQ(f.pixel(4, 4), 0xEEEEEEEEu);
}

TEST(RFBDecoderHextile, RawTileIgnoresTheBackgroundBit)
{
    Bytes stream = Bytes{2} + px(0x11111111) + Bytes{1 | 2} + px(1) + px(2) + px(3) + px(4);
    DecoderFixture f(5, kYBitmapFormatRGBA32, 8, 8, stream);
    EXPECT_EQ(f.decode(32, {0, 0, 2, 2}), kYResultOK);
    EXPECT_EQ(f.decode(32, {4, 4, 2, 2}), kYResultOK);
    EXPECT_EQ(f.pixel(4, 4), 1u);
    EXPECT_EQ(f.pixel(5, 5), 4u);
    EXPECT_EQ(hextile(f)->background(), 0x11111111u);
    EXPECT_EQ(f.remaining(), 0u);
}

TEST(RFBDecoderHextile, SeventeenBySeventeenHasFourTiles)
{
    // Solid 16 x 16, then raw tiles whose byte counts only fit 1 x 16, 16 x 1 and 1 x 1.
    Bytes stream = Bytes{2} + px(7) + Bytes{1};
    for (int i = 0; i < 16; ++i)
        stream = stream + px(100 + i);
    stream = stream + Bytes{1};
    for (int i = 0; i < 16; ++i)
        stream = stream + px(200 + i);
    stream = stream + Bytes{1} + px(300) + Bytes{0xA5};
    DecoderFixture f(5, kYBitmapFormatRGBA32, 20, 20, stream);
    EXPECT_EQ(f.decode(32, {1, 1, 17, 17}), kYResultOK);
    EXPECT_EQ(f.pixel(1, 1), 7u);
    EXPECT_EQ(f.pixel(16, 16), 7u);
    EXPECT_EQ(f.pixel(17, 1), 100u);
    EXPECT_EQ(f.pixel(17, 16), 115u);
    EXPECT_EQ(f.pixel(1, 17), 200u);
    EXPECT_EQ(f.pixel(16, 17), 215u);
    EXPECT_EQ(f.pixel(17, 17), 300u);
    EXPECT_EQ(f.pixel(18, 18), 0xEEEEEEEEu);
    EXPECT_EQ(f.remaining(), 1u); // only the next message's byte
}

TEST(RFBDecoderHextile, ColoursCarryIntoTheNextRectangle)
{
    // 1: background 5, foreground 9, one plain sub-rectangle at (0, 0).
    // 2: sub-rectangles only: background 5, foreground 9 from rectangle 1.
    // 3: one coloured sub-rectangle of 0x33 at (1, 0).
    // 4: sub-rectangles only: the last coloured one's pixel is the foreground.
    Bytes stream = Bytes{2 | 4 | 8} + px(5) + px(9) + Bytes{1, 0x00, 0x00} + Bytes{8, 1, 0x11, 0x00} +
                   Bytes{8 | 16, 1} + px(0x33) + Bytes{0x10, 0x00} + Bytes{8, 1, 0x00, 0x00};
    DecoderFixture f(5, kYBitmapFormatRGBA32, 16, 4, stream);
    EXPECT_EQ(f.decode(32, {0, 0, 2, 2}), kYResultOK);
    EXPECT_EQ(f.decode(32, {4, 0, 2, 2}), kYResultOK);
    EXPECT_EQ(f.decode(32, {8, 0, 2, 2}), kYResultOK);
    EXPECT_EQ(f.decode(32, {12, 0, 2, 2}), kYResultOK);
    const uint32_t expected[4][4] = {{9, 5, 5, 5}, {5, 5, 5, 9}, {5, 0x33, 5, 5}, {0x33, 5, 5, 5}};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f.pixel(r * 4 + i % 2, i / 2), expected[r][i]) << "rectangle " << r << " pixel " << i;
    EXPECT_EQ(hextile(f)->foreground(), 0x33u);
    EXPECT_EQ(f.remaining(), 0u);
}

TEST(RFBDecoderHextile, SixteenAndEightBitPixels)
{
    DecoderFixture f16(5, kYBitmapFormatRGB565, 4, 4, {2 | 8 | 16, 0x34, 0x12, 1, 0xCD, 0xAB, 0x11, 0x00});
    EXPECT_EQ(f16.decode(16, {0, 0, 3, 3}), kYResultOK);
    EXPECT_EQ(f16.pixel(0, 0), 0x1234u);
    EXPECT_EQ(f16.pixel(1, 1), 0xABCDu);
    EXPECT_EQ(f16.pixel(3, 3), 0xEEEEu);
    DecoderFixture f8(5, kYBitmapFormatRGBA32, 4, 4, {2 | 4 | 8, 0x00, 0xFF, 1, 0x00, 0x00});
    EXPECT_EQ(f8.decode(8, {0, 0, 2, 2}), kYResultOK);
    EXPECT_EQ(f8.pixel(0, 0), 0xFFC0E0E0u); // BGR233 0xFF: 224, 224, 192
    EXPECT_EQ(f8.pixel(1, 1), 0xFF000000u);
}

TEST(RFBDecoderHextile, BadInput)
{
    // A sub-rectangle of 16 x 16 in a short last tile of 2 x 4 stays inside the tile.
    {
        Bytes stream = Bytes{2} + px(1) + Bytes{2 | 4 | 8} + px(2) + px(3) + Bytes{1, 0x00, 0xFF};
        DecoderFixture f(5, kYBitmapFormatRGBA32, 20, 8, stream);
        EXPECT_EQ(f.decode(32, {0, 0, 18, 4}), kYResultOK);
        EXPECT_EQ(f.pixel(16, 0), 3u);
        EXPECT_EQ(f.pixel(17, 3), 3u);
        EXPECT_EQ(f.pixel(18, 0), 0xEEEEEEEEu);
        EXPECT_EQ(f.pixel(16, 4), 0xEEEEEEEEu);
        EXPECT_EQ(f.pixel(15, 3), 1u);
    }
    // A rectangle reaching past the framebuffer writes only inside it.
    {
        Bytes stream = Bytes{2} + px(4) + Bytes{2} + px(5) + Bytes{2} + px(6) + Bytes{2} + px(7);
        DecoderFixture f(5, kYBitmapFormatRGBA32, 16, 16, stream);
        EXPECT_EQ(f.decode(32, {10, 10, 20, 20}), kYResultOK);
        EXPECT_EQ(f.pixel(15, 15), 4u);
        EXPECT_EQ(f.pixel(9, 9), 0xEEEEEEEEu);
    }
    // The stream ends in the second tile: its code, the first tile kept.
    for (size_t cut : {5u, 6u, 8u, 12u}) {
        Bytes stream = Bytes{2} + px(8) + Bytes{2 | 4 | 8} + px(1) + px(2) + Bytes{3, 0, 0};
        stream.resize(cut);
        DecoderFixture f(5, kYBitmapFormatRGBA32, 32, 16, stream);
        EXPECT_EQ(f.decode(32, {0, 0, 32, 16}), kYResultEOF) << cut;
        EXPECT_EQ(f.pixel(15, 15), 8u);
    }
}

} // namespace
