#include "Engine/RFB/Decoders/RFBDecoderHextile.h"

#include "Engine/RFB/Decoders/DecoderTestSupport.h"

#include <gtest/gtest.h>

#include <random>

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

// Hextile read the plain way, one pixel at a time into a copy of the framebuffer's bytes: what
// the decoder's writes straight into the bitmap are checked against. Pixels are stored as they
// come (the pixel size is the bitmap's). It stops where the bytes run out, a tile whose
// sub-rectangles are cut off still getting its background, as the decoder's tiles do.
class HextilePainter {
public:
    HextilePainter(const Bytes& stream, int pixelBytes, int64_t width, int64_t height, int64_t rowBytes,
                   Bytes pixels)
        : stream_(stream), pixelBytes_(pixelBytes), width_(width), height_(height), rowBytes_(rowBytes),
          pixels_(std::move(pixels))
    {
    }

    // False where the stream ran out.
    bool rectangle(YIntRect rect)
    {
        for (int64_t y = 0; y < rect.height; y += 16)
            for (int64_t x = 0; x < rect.width; x += 16)
                if (!tile({rect.x + x, rect.y + y, std::min<int64_t>(16, rect.width - x),
                           std::min<int64_t>(16, rect.height - y)}))
                    return false;
        return true;
    }

    const Bytes& pixels() const { return pixels_; }

private:
    bool tile(YIntRect tile)
    {
        uint8_t subencoding = 0;
        if (!take(1)) return false;
        subencoding = stream_[at_++];
        if (subencoding & 1) {
            if (!take(static_cast<size_t>(tile.width * tile.height * pixelBytes_))) return false;
            for (int64_t y = 0; y < tile.height; ++y)
                for (int64_t x = 0; x < tile.width; ++x)
                    put(tile.x + x, tile.y + y, pixel());
            return true;
        }
        const size_t header = ((subencoding & 2) ? pixelBytes_ : 0) + ((subencoding & 4) ? pixelBytes_ : 0) +
                              ((subencoding & 8) ? 1 : 0);
        if (!take(header)) return false;
        if (subencoding & 2) background_ = pixel();
        if (subencoding & 4) foreground_ = pixel();
        paint(tile, tile.width, tile.height, background_);
        if (!(subencoding & 8)) return true;
        const size_t count = stream_[at_++];
        const bool coloured = subencoding & 16;
        if (!take(count * (coloured ? pixelBytes_ + 2 : 2))) return false;
        for (size_t i = 0; i < count; ++i) {
            if (coloured) foreground_ = pixel();
            const uint8_t xy = stream_[at_++], wh = stream_[at_++];
            const YIntRect part{tile.x + (xy >> 4), tile.y + (xy & 15), (wh >> 4) + 1, (wh & 15) + 1};
            paint(part, tile.x + tile.width - part.x, tile.y + tile.height - part.y, foreground_);
        }
        return true;
    }

    bool take(size_t n) const { return stream_.size() - at_ >= n; }
    uint32_t pixel()
    {
        uint32_t value = 0;
        for (int b = 0; b < pixelBytes_; ++b)
            value |= static_cast<uint32_t>(stream_[at_++]) << (8 * b);
        return value;
    }
    // The rectangle's pixels up to the given width and height (the tile's), inside the picture.
    void paint(YIntRect rect, int64_t widthLeft, int64_t heightLeft, uint32_t value)
    {
        for (int64_t y = 0; y < std::min(rect.height, heightLeft); ++y)
            for (int64_t x = 0; x < std::min(rect.width, widthLeft); ++x)
                put(rect.x + x, rect.y + y, value);
    }
    void put(int64_t x, int64_t y, uint32_t value)
    {
        if (x >= width_ || y >= height_) return;
        std::memcpy(&pixels_[static_cast<size_t>(y * rowBytes_ + x * pixelBytes_)], &value,
                    static_cast<size_t>(pixelBytes_));
    }

    const Bytes& stream_;
    int pixelBytes_;
    int64_t width_, height_, rowBytes_;
    Bytes pixels_;
    size_t at_ = 0;
    uint32_t background_ = 0, foreground_ = 0;
};

// Tiles of every kind for a rectangle: raw, background only, none (the background carried), and
// sub-rectangles plain or coloured, with or without a new background and foreground, placed
// anywhere in 16 x 16 so that the smaller last tiles of a row or column cut them.
Bytes randomTiles(std::mt19937& rng, YIntRect rect, int pixelBytes)
{
    Bytes out;
    auto pixel = [&] {
        for (int b = 0; b < pixelBytes; ++b)
            out.push_back(static_cast<uint8_t>(rng()));
    };
    for (int64_t y = 0; y < rect.height; y += 16)
        for (int64_t x = 0; x < rect.width; x += 16) {
            const int64_t pixels =
                std::min<int64_t>(16, rect.width - x) * std::min<int64_t>(16, rect.height - y);
            const uint8_t kind = static_cast<uint8_t>(rng() % 6);
            if (kind == 0) {
                out.push_back(1);
                for (int64_t i = 0; i < pixels; ++i)
                    pixel();
                continue;
            }
            uint8_t subencoding = static_cast<uint8_t>(kind == 1 ? 2 : kind == 2 ? 0 : 8 | (rng() % 8) << 1);
            out.push_back(subencoding);
            if (subencoding & 2) pixel();
            if (subencoding & 4) pixel();
            if (!(subencoding & 8)) continue;
            const uint8_t count = static_cast<uint8_t>(rng() % 24);
            out.push_back(count);
            for (int i = 0; i < count; ++i) {
                if (subencoding & 16) pixel();
                out.push_back(static_cast<uint8_t>(rng()));
                out.push_back(static_cast<uint8_t>(rng()));
            }
        }
    return out;
}

// The decoder fills tiles and sub-rectangles straight into the rows of a bitmap that stores the
// wire's pixels (32-bit pixels on both 32-bit formats, 16-bit ones on both 16-bit formats): the
// picture is the plain reading's to the byte, on rectangles that end in smaller tiles, that reach
// past the framebuffer (where the framebuffer's own clipping fills take over) and on streams cut
// anywhere.
TEST(RFBDecoderHextile, DirectFillsDrawThePlainReadingsPicture)
{
    std::mt19937 rng(20261218);
    const std::pair<uint8_t, YBitmapPixelFormat> depths[] = {{32, kYBitmapFormatRGBA32},
                                                             {32, kYBitmapFormatBGRA32},
                                                             {16, kYBitmapFormatRGB565},
                                                             {16, kYBitmapFormatRGB555}};
    for (int round = 0; round < 400; ++round) {
        const auto [bits, format] = depths[round % 4];
        const int pixelBytes = bits / 8;
        const int64_t width = 1 + rng() % 70, height = 1 + rng() % 50;
        std::vector<YIntRect> rects;
        Bytes stream;
        for (int r = 0; r < 3; ++r) {
            const YIntRect rect{static_cast<int64_t>(rng() % width), static_cast<int64_t>(rng() % height),
                                static_cast<int64_t>(1 + rng() % 60), static_cast<int64_t>(1 + rng() % 40)};
            rects.push_back(rect);
            stream = stream + randomTiles(rng, rect, pixelBytes);
        }
        if (round % 3 == 0) stream.resize(rng() % (stream.size() + 1));
        DecoderFixture f(5, format, width, height, stream);
        const int64_t rowBytes = f.framebuffer->rowBytes();
        const uint8_t* pixels = f.framebuffer->pixelData();
        HextilePainter painter(stream, pixelBytes, width, height, rowBytes,
                               Bytes(pixels, pixels + f.framebuffer->byteCount()));
        for (YIntRect rect : rects) {
            const bool whole = painter.rectangle(rect);
            ASSERT_EQ(f.decode(bits, rect), whole ? kYResultOK : kYResultEOF) << "round " << round;
            if (!whole) break;
        }
        ASSERT_TRUE(std::equal(painter.pixels().begin(), painter.pixels().end(), pixels))
            << "round " << round << ": " << width << " x " << height << " at " << int(bits) << " bits";
    }
}

} // namespace
