// The GDI's bitmap object: decoding of each kind of wire bitmap with its size limits, painting
// onto the screen with what it records, and bitmap updates and cached bitmaps through the caches.

#include "RDP/gdi/RdpGdiBitmap.h"

#include "RDP/cache/RdpBitmapCache.h"
#include "RDP/codec/Rfx.h"
#include "RDP/gdi/GdiRegion.h"
#include "RDP/gdi/RdpGdiTestSupport.h"
#include "RDP/portability/wStream.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::GdiTest;
using halvane::test::rdp::remoteFxDecoded;
using halvane::test::rdp::remoteFxStream;

class RdpGdiBitmapTest : public GdiTest {
protected:
    std::unique_ptr<rdpBitmapObject> newBitmap() { return std::unique_ptr<rdpBitmapObject>(context->graphics->createBitmap(context)); }
};

TEST_F(RdpGdiBitmapTest, UncompressedWireRowsAreTurnedTopDown)
{
    makeGdi(16, 0x09);
    auto bitmap = newBitmap();
    // Row A (bottom on the wire) then row B, 4 bytes each.
    const uint8_t wire[8] = {0xA1, 0xA2, 0xA3, 0xA4, 0xB1, 0xB2, 0xB3, 0xB4};
    ASSERT_TRUE(bitmap->decodeData(context, wire, 2, 2, 16, sizeof(wire), false, 0));
    EXPECT_EQ(std::vector<uint8_t>(bitmap->data, bitmap->data + 8),
              (std::vector<uint8_t>{0xB1, 0xB2, 0xB3, 0xB4, 0xA1, 0xA2, 0xA3, 0xA4}));
    EXPECT_EQ(bitmap->length, 8u);
    EXPECT_FALSE(bitmap->compressed);
    // Wire rows are padded to 4 bytes: 3 pixels of 16 bits take 8.
    const uint8_t padded[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    ASSERT_TRUE(bitmap->decodeData(context, padded, 3, 2, 16, sizeof(padded), false, 0));
    EXPECT_EQ(std::vector<uint8_t>(bitmap->data, bitmap->data + 12),
              (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bitmap->length, 12u);
}

TEST_F(RdpGdiBitmapTest, BitmapsOfImpossibleSizesOrShortDataFailAndKeepWhatTheyHeld)
{
    LogCapture logs;
    makeGdi(32, 0x21);
    auto bitmap = newBitmap();
    std::vector<uint8_t> wire(64 * 64 * 4, 0x42);
    ASSERT_TRUE(bitmap->decodeData(context, wire.data(), 64, 64, 32, uint32_t(wire.size()), false, 0));
    EXPECT_EQ(bitmap->length, 16384u);
    uint8_t* kept = bitmap->data;
    struct Case {
        uint32_t w, h, bpp, length;
        bool compressed;
        uint32_t codec;
    } cases[] = {
        {65535, 65535, 32, 64, true, 0}, // 16 GiB: never allocated
        {16385, 1, 8, 16385, false, 0},  {0, 4, 32, 64, false, 0},
        {64, 64, 32, 16383, false, 0},   // one byte short
        {64, 64, 32, 64, true, 0},       // a planar stream that does not decode
        {64, 64, 16, 8192, true, 3},     // RemoteFX is offered at 32 bits only
        {65, 64, 32, 16384, true, 3},    // and in 64-pixel cells
        {64, 64, 32, 16, true, 3},       // not a RemoteFX message
        {4, 4, 32, 64, true, 1},         // not an NSCodec stream
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.bpp << " codec " << c.codec);
        EXPECT_FALSE(bitmap->decodeData(context, wire.data(), c.w, c.h, c.bpp, c.length, c.compressed, c.codec));
        EXPECT_EQ(bitmap->data, kept);
        EXPECT_EQ(bitmap->length, 16384u);
    }
    EXPECT_TRUE(logs.contains("graphics", 3, "gdi_Bitmap_Decompress: Bitmap Decompression Failed\n"));
    EXPECT_TRUE(logs.contains("graphics", 3, "gdi_Bitmap_Decompress: rfx Decompression Failed\n"));
}

TEST_F(RdpGdiBitmapTest, RemoteFxBitmapsTakeEveryTileAtItsPlaceAtFourBytesAPixel)
{
    makeGdi(32, 0x21);
    const int w = 64, h = 128;
    std::vector<uint8_t> picture(size_t(w) * h * 4);
    for (size_t i = 0; i < picture.size(); i += 4) {
        picture[i] = uint8_t(i / 256), picture[i + 1] = uint8_t(i / 4), picture[i + 2] = 0x40, picture[i + 3] = 0xFF;
    }
    RFX_RECT all = {0, 0, uint16_t(w), uint16_t(h)};
    const std::vector<uint8_t> stream = remoteFxStream(picture, w, h, &all, 1);
    ASSERT_FALSE(stream.empty());
    const std::vector<uint8_t> expected = remoteFxDecoded(stream, w, 100);

    auto bitmap = newBitmap();
    ASSERT_TRUE(bitmap->decodeData(context, stream.data(), 64, 100, 32, uint32_t(stream.size()), true, 3));
    EXPECT_EQ(bitmap->length, 64u * 100 * 4);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bitmap->data));
}

TEST_F(RdpGdiBitmapTest, PaintToScreenCopiesItsRectangleAndRecordsIt)
{
    makeGdi(32, 0x20);
    auto bitmap = newBitmap();
    std::vector<uint8_t> wire(10 * 10 * 4);
    for (size_t i = 0; i < wire.size(); ++i) wire[i] = uint8_t(i);
    ASSERT_TRUE(bitmap->decodeData(context, wire.data(), 10, 10, 32, uint32_t(wire.size()), false, 0));
    bitmap->createSurface(context);
    bitmap->setRectangle(10, 20, 19, 29);
    bitmap->paintToScreen(context);
    // Row y of the screen block is wire row 9 - y.
    EXPECT_EQ(pixel(10, 20), uint32_t(wire[360] | wire[361] << 8 | wire[362] << 16 | wire[363] << 24));
    EXPECT_EQ(pixel(19, 29), uint32_t(wire[36] | wire[37] << 8 | wire[38] << 16 | wire[39] << 24));
    EXPECT_EQ(pixel(20, 29), 0u);
    EXPECT_EQ(pixel(9, 20), 0u);
    ASSERT_EQ(invalid()->used, 1);
    const GDI_RGN& r = invalid()->rect_list[0];
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.width, r.height}), (std::vector<int>{10, 20, 10, 10}));

    // Painting goes to the screen whatever the drawing surface is; primary selects the screen again.
    bitmap->setAsDrawingSurface(context, false);
    EXPECT_EQ(gdi->drawingSurface, bitmap.get());
    bitmap->paintToScreen(context);
    EXPECT_EQ(invalid()->used, 2);
    bitmap->setAsDrawingSurface(context, true);
    EXPECT_EQ(gdi->drawingSurface, gdi->primarySurface);
}

TEST_F(RdpGdiBitmapTest, BitmapUpdatesAndCachedBitmapsReachTheScreenAtItsDepth)
{
    makeGdi(16, 0x09);
    // Three 4 × 2 rectangles of one 5-6-5 colour each.
    const uint16_t colours[3] = {0xF800, 0x07E0, 0x001F};
    std::vector<std::vector<uint16_t>> pixels;
    rdpBitmapUpdate bitmapUpdate;
    for (uint32_t i = 0; i < 3; ++i) {
        pixels.emplace_back(8, colours[i]);
        rdpBitmapData r{};
        r.destLeft = 8 * i;
        r.destTop = 4;
        r.destRight = 8 * i + 3;
        r.destBottom = 5;
        r.width = 4;
        r.height = 2;
        r.bitsPerPixel = 16;
        r.bitmapLength = 16;
        r.bitmapDataStream = reinterpret_cast<const uint8_t*>(pixels.back().data());
        bitmapUpdate.rectangles.push_back(r);
    }
    bitmapUpdate.numberRectangles = 3;
    update->onBitmapUpdate.fire(bitmapUpdate);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pixel(8 * i, 4), colours[i]);
        EXPECT_EQ(pixel(8 * i + 3, 5), colours[i]);
        EXPECT_EQ(pixel(8 * i + 4, 5), 0u);
    }
    EXPECT_EQ(invalid()->used, 3);

    rdpCacheBitmapV2Order order{};
    order.cacheId = 0;
    order.cacheIndex = 0x7FFF;
    order.bitmapWidth = 4;
    order.bitmapHeight = 2;
    order.bitmapLength = 16;
    order.bitmapDataStream = reinterpret_cast<const uint8_t*>(pixels[1].data());
    update->secondary.onCacheBitmapV2.fire(context, &order);
    auto* cached = static_cast<rdpGdiBitmap*>(cacheSet->bitmapCache->lookup(0, 0x7FFF));
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(order.bitmapBpp, 16u);
    ASSERT_NE(cached->bitmapSurface, nullptr);
    EXPECT_EQ(cached->bitmapSurface->pixel_bits, 16);
    uint16_t first = 0;
    std::memcpy(&first, cached->bitmapSurface->pixels, 2);
    EXPECT_EQ(first, 0x07E0);
}

} // namespace

namespace {

struct RdpGdiBitmapUpdateCase {
    const char* what;
    uint32_t bpp;   // the bitmap's; 8-bit bitmaps go onto the 16-bit screen of such sessions
    uint32_t flags;
    uint32_t left, top, right, bottom; // the destination rectangle
    uint32_t width, height;            // the bitmap's
    uint32_t lengthCut;                // bytes missing from the data
    bool clipped;                      // a clip region on the screen
};

// The screen and its invalid rectangles after painting the rectangle.
struct RdpGdiBitmapPainted {
    std::vector<uint8_t> pixels;
    std::vector<std::vector<int>> invalid;
    bool operator==(const RdpGdiBitmapPainted&) const = default;
};

} // namespace

// An uncompressed 32-bit update onto a 32-bit screen, and a 16-bit or 8-bit one onto a 16-bit
// screen, is painted without a surface of its own; it must leave what the bitmap's own decode, surface and
// paint leave, pixel for pixel.
TEST_F(RdpGdiBitmapTest, UncompressedBitmapUpdatesPaintWhatTheirSurfaceWould)
{
    const RdpGdiBitmapUpdateCase cases[] = {
        {"inside, red and blue swapped, opaque", 32, 0x23, 8, 4, 17, 9, 10, 6, 0, false},
        {"inside, as on the wire", 32, 0x20, 8, 4, 17, 9, 10, 6, 0, false},
        {"opaque only", 32, 0x21, 8, 4, 17, 9, 10, 6, 0, false},
        {"over the right and bottom edges", 32, 0x23, 58, 44, 69, 51, 12, 8, 0, false},
        {"at the top left corner", 32, 0x23, 0, 0, 11, 7, 12, 8, 0, false},
        {"rectangle smaller than the bitmap", 32, 0x23, 20, 10, 24, 12, 12, 8, 0, false},
        {"rectangle larger than the bitmap", 32, 0x23, 20, 10, 39, 29, 12, 8, 0, false},
        {"outside the screen", 32, 0x23, 70, 10, 81, 17, 12, 8, 0, false},
        {"cut by the clip region", 32, 0x23, 8, 4, 31, 19, 24, 16, 0, true},
        {"data a byte short", 32, 0x23, 8, 4, 17, 9, 10, 6, 1, false},
        {"8-bit, rows padded to 4 bytes", 8, 0x09, 8, 4, 17, 9, 10, 6, 0, false},
        {"8-bit, red and blue swapped", 8, 0x0B, 8, 4, 17, 9, 10, 6, 0, false},
        {"8-bit, rows without their padding", 8, 0x09, 8, 4, 17, 9, 10, 6, 12, false},
        {"8-bit, over the right and bottom edges", 8, 0x09, 58, 44, 69, 51, 12, 8, 0, false},
        {"8-bit, rectangle larger than the bitmap", 8, 0x09, 20, 10, 39, 29, 12, 8, 0, false},
        {"8-bit, cut by the clip region", 8, 0x09, 8, 4, 31, 19, 24, 16, 0, true},
        {"8-bit, data shorter than packed rows", 8, 0x09, 8, 4, 17, 9, 10, 6, 13, false},
        {"16-bit, odd width, rows padded", 16, 0x09, 8, 4, 16, 9, 9, 6, 0, false},
        {"16-bit, rows without their padding", 16, 0x09, 8, 4, 16, 9, 9, 6, 12, false},
        {"16-bit, over the right and bottom edges", 16, 0x09, 58, 44, 69, 51, 12, 8, 0, false},
        {"16-bit, cut by the clip region", 16, 0x09, 8, 4, 31, 19, 24, 16, 0, true},
        {"16-bit, data a byte short", 16, 0x09, 8, 4, 17, 9, 10, 6, 1, false},
    };
    for (const RdpGdiBitmapUpdateCase& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t row = (c.width * (c.bpp / 8) + 3) & ~3u;
        std::vector<uint8_t> wire(row * c.height - c.lengthCut);
        for (size_t i = 0; i < wire.size(); ++i) wire[i] = uint8_t(i * 7 + (i >> 8) * 3);
        auto paint = [&](bool throughUpdate) {
            makeGdi(c.bpp <= 16 ? 16 : 32, c.flags);
            if (c.bpp == 8) {
                rdpPalette palette{};
                palette.numberColors = 256;
                for (uint32_t i = 0; i < 256; ++i) palette.entries[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(7 * i)};
                gdi->applyPalette(palette);
            }
            const int screenBytes = 64 * 48 * (c.bpp <= 16 ? 2 : 4);
            for (int i = 0; i < screenBytes; ++i) screen()->pixels[i] = uint8_t(0x5A ^ i);
            if (c.clipped) gdi_SetClipRgn(gdi->primarySurface->bitmapContext, 12, 6, 10, 30);
            resetInvalid();
            if (throughUpdate) {
                rdpBitmapData r{};
                r.destLeft = c.left;
                r.destTop = c.top;
                r.destRight = c.right;
                r.destBottom = c.bottom;
                r.width = c.width;
                r.height = c.height;
                r.bitsPerPixel = c.bpp;
                r.bitmapLength = uint32_t(wire.size());
                r.bitmapDataStream = wire.data();
                rdpBitmapUpdate bitmapUpdate;
                bitmapUpdate.rectangles.push_back(r);
                bitmapUpdate.numberRectangles = 1;
                update->onBitmapUpdate.fire(bitmapUpdate);
            } else {
                auto bitmap = newBitmap();
                if (bitmap->decodeData(context, wire.data(), c.width, c.height, c.bpp, uint32_t(wire.size()), false,
                                       0)) {
                    bitmap->createSurface(context);
                    bitmap->setRectangle(c.left, c.top, c.right, c.bottom);
                    bitmap->paintToScreen(context);
                }
            }
            RdpGdiBitmapPainted painted{{screen()->pixels, screen()->pixels + screenBytes}, {}};
            for (int i = 0; i < invalid()->used; ++i) {
                const GDI_RGN& rect = invalid()->rect_list[i];
                painted.invalid.push_back({rect.left, rect.top, rect.width, rect.height});
            }
            return painted;
        };
        const RdpGdiBitmapPainted expected = paint(false);
        EXPECT_EQ(paint(true), expected);
        // The update's bitmap decoded nothing: the picture went straight to the screen.
        EXPECT_EQ(cacheSet->bitmapCache->updateBitmap->data, nullptr);
    }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define RDP_GDI_BITMAP_TEST_SANITIZER_HEAP 1
#endif
#endif
// The sanitizer's own counter is declared here rather than by its header: a test file's includes
// go to the head of its batch whatever condition they stand under, and a build without a sanitizer
// may have no such header.
#include <malloc.h>
#if defined(RDP_GDI_BITMAP_TEST_SANITIZER_HEAP)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// The bytes the process's heap holds at the moment.
size_t rdpGdiBitmapTestHeapInUse()
{
#if defined(RDP_GDI_BITMAP_TEST_SANITIZER_HEAP)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

} // namespace

// A cache full of bitmaps holds each picture once, as its surface, and the cached bitmaps still
// draw what their decoded pixels converted to the surface's format show.
TEST_F(RdpGdiBitmapTest, CachedBitmapsHoldTheirPictureOnceAsTheirSurface)
{
    const struct {
        const char* what;
        uint32_t depth, flags;
    } cases[] = {
        {"32 bits, opaque", 32, 0x21},
        {"32 bits, opaque, red and blue swapped", 32, 0x23},
        {"32 bits as on the wire", 32, 0x20},
        {"24 bits, red and blue swapped", 24, 0x23},
        {"16 bits onto a 32-bit surface", 16, 0x21},
        {"16 bits onto a 16-bit surface", 16, 0x09},
    };
    constexpr uint32_t kCount = 64, kSide = 64;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeGdi(c.depth, c.flags);
        const size_t pixelBytes = (c.depth + 7) / 8;
        const size_t decodedBytes = size_t(kSide) * kSide * pixelBytes;
        const size_t surfaceBytes = size_t(kSide) * kSide * size_t(gdi->surfaceBytesPerPixel);
        std::vector<std::vector<uint8_t>> wires(kCount, std::vector<uint8_t>(decodedBytes));
        std::vector<std::vector<uint8_t>> expected;
        for (uint32_t n = 0; n < kCount; ++n) {
            for (size_t i = 0; i < decodedBytes; ++i) wires[n][i] = uint8_t(i * 13 + n * 29 + (i >> 9));
            auto decoded = newBitmap();
            ASSERT_TRUE(decoded->decodeData(context, wires[n].data(), kSide, kSide, c.depth, uint32_t(decodedBytes),
                                            false, 0));
            uint8_t* converted = gdi_convert_to_surface(gdi.get(), decoded->data, nullptr, int32_t(kSide),
                                                        int32_t(kSide), int32_t(c.depth));
            ASSERT_NE(converted, nullptr);
            expected.emplace_back(converted, converted + surfaceBytes);
            std::free(converted);
        }

        const size_t before = rdpGdiBitmapTestHeapInUse();
        for (uint32_t n = 0; n < kCount; ++n) {
            rdpCacheBitmapV2Order order{};
            order.cacheId = 2;
            order.cacheIndex = n;
            order.bitmapBpp = c.depth;
            order.bitmapWidth = order.bitmapHeight = kSide;
            order.bitmapLength = uint32_t(decodedBytes);
            order.bitmapDataStream = wires[n].data();
            update->secondary.onCacheBitmapV2.fire(context, &order);
        }
        const size_t held = rdpGdiBitmapTestHeapInUse() - before;
        // One copy is the surfaces; a second, of the decoded pixels, would add at least half again.
        EXPECT_GE(held, kCount * surfaceBytes);
        EXPECT_LT(held, kCount * (surfaceBytes + decodedBytes / 2));

        uint32_t withData = 0, unlike = 0;
        for (uint32_t n = 0; n < kCount; ++n) {
            auto* cached = static_cast<rdpGdiBitmap*>(cacheSet->bitmapCache->lookup(2, n));
            ASSERT_NE(cached, nullptr);
            ASSERT_NE(cached->bitmapSurface, nullptr);
            withData += cached->data != nullptr;
            unlike += !std::equal(expected[n].begin(), expected[n].end(), cached->bitmapSurface->pixels);
        }
        EXPECT_EQ(withData, 0u);
        EXPECT_EQ(unlike, 0u);
        // A MemBlt reads the cached bitmap's surface onto the screen.
        rdpMemBltOrder copy{};
        copy.cacheId = 2;
        copy.cacheIndex = kCount - 1;
        copy.nWidth = 64;
        copy.nHeight = 48;
        copy.bRop = 0xCC;
        update->primary.onMemBlt.fire(context, &copy);
        EXPECT_TRUE(std::equal(expected.back().begin(), expected.back().begin() + 48 * surfaceBytes / kSide,
                               screen()->pixels));
    }
}

// The 8-bit pictures' look-up table is made from the palette of the time: a new palette shows in
// the next update, for both pixels of a pair and for a lone last pixel.
TEST_F(RdpGdiBitmapTest, EightBitUpdatesTakeTheLatestPalette)
{
    makeGdi(8, 0x09);
    ASSERT_EQ(gdi->surfaceBpp, 16);
    // One row of nine pixels (four pairs and one left), indexes 1 and 2 alternating; 12 bytes
    // with the row's padding.
    std::vector<uint8_t> wire = {1, 2, 1, 2, 1, 2, 1, 2, 1, 0, 0, 0};
    rdpBitmapData r{};
    r.destLeft = 4;
    r.destTop = 3;
    r.destRight = 12;
    r.destBottom = 3;
    r.width = 9;
    r.height = 1;
    r.bitsPerPixel = 8;
    r.bitmapLength = uint32_t(wire.size());
    r.bitmapDataStream = wire.data();
    rdpBitmapUpdate bitmapUpdate;
    bitmapUpdate.rectangles.push_back(r);
    bitmapUpdate.numberRectangles = 1;
    auto paintWith = [&](rdpPaletteEntry one, rdpPaletteEntry two) {
        rdpPalette palette{};
        palette.numberColors = 256;
        palette.entries[1] = one;
        palette.entries[2] = two;
        gdi->applyPalette(palette);
        update->onBitmapUpdate.fire(bitmapUpdate);
    };
    paintWith({.blue = 0, .green = 0, .red = 0xFF}, {.blue = 0, .green = 0xFF, .red = 0});
    EXPECT_EQ(pixel(4, 3), 0xF800u);
    EXPECT_EQ(pixel(5, 3), 0x07E0u);
    EXPECT_EQ(pixel(12, 3), 0xF800u);
    paintWith({.blue = 0xFF, .green = 0, .red = 0}, {.blue = 0xFF, .green = 0xFF, .red = 0xFF});
    EXPECT_EQ(pixel(4, 3), 0x001Fu);
    EXPECT_EQ(pixel(5, 3), 0xFFFFu);
    EXPECT_EQ(pixel(12, 3), 0x001Fu);
    EXPECT_EQ(pixel(13, 3), 0u);
}
