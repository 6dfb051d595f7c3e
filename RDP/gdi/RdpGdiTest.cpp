// The software GDI core: surface depth and format from the colour flags, resizes, depth changes,
// palettes and surface bits of each codec into the screen with what they record in its invalid
// area; a GDI that goes before its context takes its handlers with it.

#include "RDP/gdi/RdpGdi.h"

#include "RDP/cache/RdpBitmapCache.h"
#include "RDP/cache/RdpBrushCache.h"
#include "RDP/codec/Rfx.h"
#include "RDP/gdi/RdpGdiTestSupport.h"
#include "RDP/portability/wStream.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::GdiTest;
using halvane::test::rdp::remoteFxDecoded;
using halvane::test::rdp::remoteFxStream;

// Follows the GDI through its life: creation from colour flags, resize, depth change and removal,
// with palettes and surface bits sent in between. makeGdi sets up a fresh GDI for the context, and
// updates then reach it through the same events a session would fire. Results are read from the
// screen's pixels and from its invalid area, the list of rectangles changed so far. Most tests
// pick the flags for their effect on the pixel format, which decides whether pictures are copied
// or converted.
class RdpGdiTest : public GdiTest {};

TEST_F(RdpGdiTest, TheColourFlagsChooseTheSurfaceDepthAndFormat)
{
    // The first two values go in, the last two are expected. The surface depth follows the flags
    // and not the session's depth: 0x08 gives 16 bits even for a 32-bit session, 0x10 gives 24,
    // and flags of 0 give 32 for a 15-bit one. Flag 0x02 swaps red and blue and shows in the
    // format, 0x1002... against 0x1001....
    struct Case {
        uint32_t depth, flags;
        int32_t bpp;
        uint32_t format;
    } cases[] = {{8, 0x0B, 16, 0x10020565},  {16, 0x09, 16, 0x10010565}, {32, 0x23, 32, 0x20020888},
                 {32, 0x21, 32, 0x20010888}, {24, 0x10, 24, 0x20010888}, {15, 0x00, 32, 0x20010888},
                 {32, 0x08, 16, 0x10010565}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << c.flags);
        makeGdi(c.depth, c.flags);
        EXPECT_EQ(gdi->surfaceBpp, c.bpp);
        // Rounded up to whole bytes: 16, 24 and 32 bits give 2, 3 and 4.
        EXPECT_EQ(gdi->surfaceBytesPerPixel, (c.bpp + 7) / 8);
        EXPECT_EQ(gdi->surfaceFormat, c.format);
        EXPECT_EQ(gdi->sessionBpp, int32_t(c.depth));
        EXPECT_EQ(gdi->baseContext->swap_red_blue, (c.flags & 2) ? 1 : 0);
        EXPECT_EQ(screen()->pixel_bits, c.bpp);
        EXPECT_EQ(gdi->primaryPixels, screen()->pixels);
        EXPECT_EQ(gdi->drawingSurface, gdi->primarySurface);
        // Each round replaces the previous GDI, so the context has to point at the new one.
        EXPECT_EQ(context->gdi, gdi.get());
        EXPECT_EQ(gdi->lastTextColor, 0u);
    }
}

TEST_F(RdpGdiTest, AResizeReplacesTheScreenUnlessTheSizeStaysAndKeepsAnOffscreenSelection)
{
    makeGdi(32, 0x21, 64, 48);
    uint8_t* pixels = gdi->primaryPixels;
    gdi->resize(64, 48);
    // The same buffer address shows that a resize to the current size leaves the screen and its
    // contents alone.
    EXPECT_EQ(gdi->primaryPixels, pixels);
    gdi->resize(80, 60);
    EXPECT_EQ(screen()->width, 80);
    EXPECT_EQ(gdi->width, 80);
    EXPECT_EQ(gdi->drawingSurface, gdi->primarySurface);
    EXPECT_EQ(gdi->primaryPixels, screen()->pixels);
    // The far corner exists only in the larger screen and starts out black.
    EXPECT_EQ(pixel(79, 59), 0u);
    ASSERT_NE(invalid(), nullptr);
    // The new screen comes with an invalid area of its own, ready to record.
    EXPECT_EQ(invalid()->slots, 32);

    rdpCreateOffscreenBitmapOrder order{};
    order.id = 7;
    order.cx = order.cy = 16;
    update->altsec.onCreateOffscreenBitmap.fire(context, &order);
    update->onSwitchSurface.fire(context, 7);
    rdpGdiBitmap* offscreen = gdi->drawingSurface;
    ASSERT_NE(offscreen, gdi->primarySurface);
    EXPECT_EQ(offscreen->bitmapSurface->width, 16);
    // The screen is replaced behind the selected offscreen surface, and drawing must stay on the
    // latter.
    gdi->resize(100, 50);
    EXPECT_EQ(gdi->drawingSurface, offscreen);
    update->onSwitchSurface.fire(context, 0xFFFF);
    // Switching back must reach the screen made by the last resize, not the one that was current
    // when the offscreen surface was selected.
    EXPECT_EQ(gdi->drawingSurface, gdi->primarySurface);
}

// A reactivation at another depth: a new pixel size makes every surface of the GDI anew (the
// screen cleared, drawing back on it, the palette kept); the same pixel size keeps the screen and
// changes only the depth pictures are read at.
TEST_F(RdpGdiTest, ADepthChangeRemakesTheSurfacesOnlyForAnotherPixelSize)
{
    makeGdi(32, 0x21, 64, 48);
    // The palette is sent before any depth change, so the last check can tell whether it survived.
    rdpPalette palette;
    palette.numberColors = 256;
    palette.entries[6] = {0x30, 0x20, 0x10};
    update->onPalette.fire(palette);
    uint8_t* pixels = gdi->primaryPixels;
    // From 32 to 24 with the same flags the surface keeps 4 bytes a pixel, so the buffer stays and
    // only sessionBpp moves.
    gdi->changeDepth(24, 0x21);
    EXPECT_EQ(gdi->sessionBpp, 24);
    EXPECT_EQ(gdi->primaryPixels, pixels);
    EXPECT_EQ(gdi->surfaceBytesPerPixel, 4);

    rdpCreateOffscreenBitmapOrder order{};
    order.id = 7;
    order.cx = order.cy = 16;
    update->altsec.onCreateOffscreenBitmap.fire(context, &order);
    update->onSwitchSurface.fire(context, 7);
    ASSERT_NE(gdi->drawingSurface, gdi->primarySurface);
    // Flags 0x09 ask for 16 bits, 2 bytes a pixel in place of 4, which forces new surfaces. The
    // selected offscreen surface is given up here, whereas a resize keeps it.
    gdi->changeDepth(8, 0x09);
    EXPECT_EQ(gdi->sessionBpp, 8);
    EXPECT_EQ(gdi->surfaceBpp, 16);
    EXPECT_EQ(gdi->surfaceBytesPerPixel, 2);
    EXPECT_EQ(gdi->surfaceFormat, 0x10010565u);
    EXPECT_EQ(screen()->pixel_bits, 16);
    EXPECT_EQ(screen()->width, 64);
    EXPECT_EQ(gdi->primaryPixels, screen()->pixels);
    EXPECT_EQ(gdi->drawingSurface, gdi->primarySurface);
    // The helper surfaces for tiles and images must change with the screen; pixels of the old size
    // in them would be misread when copied.
    EXPECT_EQ(gdi->tileSurface->bitmapSurface->pixel_bits, 16);
    EXPECT_EQ(gdi->imageSurface->bitmapSurface->pixel_bits, 16);
    EXPECT_EQ(pixel(63, 47), 0u);
    ASSERT_NE(invalid(), nullptr);
    // Entry 6 still gives its colour although no palette was sent after the change.
    EXPECT_EQ(color_convert_to_rgb32(6, 8, gdi->colorConverter), 0x102030u);
}

TEST_F(RdpGdiTest, APaletteUpdateFeedsTheColoursOfEightBitPixels)
{
    makeGdi(8, 0x0B);
    rdpPalette palette;
    palette.numberColors = 256;
    palette.entries[6] = {0x30, 0x20, 0x10}; // blue, green, red
    update->onPalette.fire(palette);
    // Index 6 read as an 8-bit pixel gives red 0x10, green 0x20 and blue 0x30. Flag 0x02 is set
    // here and does not swap this result.
    EXPECT_EQ(color_convert_to_rgb32(6, 8, gdi->colorConverter), 0x102030u);
    EXPECT_EQ(gdi->colorConverter->palette->count, 256u);
}

TEST_F(RdpGdiTest, UncompressedSurfaceBitsAreCopiedRowsReversedAndConvertedOnlyWhenNeeded)
{
    const uint32_t w = 3, h = 2;
    std::vector<uint8_t> data(w * h * 4);
    // The bytes run from 1 to 24, all different, so a misplaced row, pixel or channel shows at
    // once.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i + 1);
    rdpSurfaceBits command{};
    command.destLeft = 10;
    command.destTop = 5;
    command.bpp = 32;
    command.codecID = 0;
    command.width = w;
    command.height = h;
    command.bitmapDataLength = uint32_t(data.size());
    command.bitmapData = data.data();
    // Reads the three pixels from x = 10 in a row of the 64-pixel screen. It asks for the screen
    // on every call, so it stays valid after makeGdi replaces the GDI.
    auto rowAt = [&](int y) {
        return std::vector<uint8_t>(screen()->pixels + (size_t(y) * 64 + 10) * 4, screen()->pixels + (size_t(y) * 64 + 13) * 4);
    };
    const std::vector<uint8_t> first(data.begin(), data.begin() + 12), second(data.begin() + 12, data.end());

    // Without the alpha flag 0x01 the formats match, and all four bytes of a pixel arrive
    // unchanged.
    makeGdi(32, 0x20);
    update->onSurfaceBits.fire(context, command);
    // The data starts with the bottom row, so its second row ends up at the top, y = 5.
    EXPECT_EQ(rowAt(5), second);
    EXPECT_EQ(rowAt(6), first);
    EXPECT_EQ(invalid()->used, 1);
    EXPECT_EQ(invalid()->rect_list[0].left, 10);
    EXPECT_EQ(invalid()->rect_list[0].width, 3);

    // With the alpha flag the pixels go through the converter, which makes them opaque.
    makeGdi(32, 0x21);
    update->onSurfaceBits.fire(context, command);
    std::vector<uint8_t> opaque = second;
    // Every fourth byte is the alpha, at 3, 7 and 11; the colour bytes must stay as sent.
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 0xFF;
    EXPECT_EQ(rowAt(5), opaque);

    // With blue in the high bits of the surface format, red comes first.
    makeGdi(32, 0x23);
    update->onSurfaceBits.fire(context, command);
    std::vector<uint8_t> swapped = opaque;
    // Builds on the opaque row, as red and blue change places while green and alpha stay.
    for (size_t i = 0; i < swapped.size(); i += 4) std::swap(swapped[i], swapped[i + 2]);
    EXPECT_EQ(rowAt(5), swapped);
    makeGdi(32, 0x21);

    // A 16-bit command on a 32-bit screen is converted too.
    command.bpp = 16;
    command.bitmapDataLength = w * h * 2;
    data.assign(w * h * 2, 0);
    // The two bytes 0x1F, 0x00 make the 5-6-5 pixel 0x001F, full blue. As the data's first pixel
    // it belongs to the bottom row, y = 6, and comes out as opaque 0xFF0000FF.
    data[0] = 0x1F; // blue of the first pixel of the bottom row
    update->onSurfaceBits.fire(context, command);
    EXPECT_EQ(pixel(10, 6), 0xFF0000FFu);
}

TEST_F(RdpGdiTest, SurfaceBitsThatAreShortOrOfAnUnknownCodecDrawNothing)
{
    LogCapture logs;
    makeGdi(32, 0x21);
    // 64 bytes are just enough for 4x4 pixels at 32 bits, and no case claims more than that.
    std::vector<uint8_t> data(4 * 4 * 4, 0xAB);
    rdpSurfaceBits command{};
    command.bpp = 32;
    command.width = 4;
    command.height = 4;
    command.bitmapData = data.data();
    // In turn: one byte too few, a codec number that isn't handled, a width of zero, a width of
    // 16385 that would need 65540 bytes, and two codecs given filler bytes in place of a stream.
    struct Case {
        uint32_t codec, length, w, h;
        const char* text;
    } cases[] = {{0, 63, 4, 4, "surface bits of 63 bytes for 4x4 at 32 bpp dropped"},
                 {7, 64, 4, 4, "Unsupported codecID 7"},
                 {0, 64, 0, 4, ""},
                 {0, 64, 16385, 1, ""},
                 {1, 64, 4, 4, ""},
                 {3, 64, 4, 4, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codec << " " << c.length);
        command.codecID = c.codec;
        command.bitmapDataLength = c.length;
        command.width = c.w;
        command.height = c.h;
        update->onSurfaceBits.fire(context, command);
        EXPECT_TRUE(logs.contains("hrdp.gdi", 3, c.text));
    }
    // Checked once after all cases, so nothing was drawn or recorded by any of them.
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(invalid()->used, 0);
}

TEST_F(RdpGdiTest, RemoteFxBitsDrawEachTileOncePerRectangleClippedToIt)
{
    makeGdi(32, 0x21, 80, 80);
    // One tile of a picture with a pattern, in two rectangles that leave a gap between them.
    const int w = 64, h = 64;
    std::vector<uint8_t> picture(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &picture[(size_t(y) * w + x) * 4];
            // Blue grows with x and green with y, so a tile drawn at the wrong offset doesn't
            // match.
            p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 4), p[2] = uint8_t(128), p[3] = 0xFF;
        }
    // The rectangles cover x 0 to 19, y 0 to 9 and x 30 to 63, y 40 to 63; the rest of the tile
    // must not reach the screen.
    RFX_RECT rects[] = {{0, 0, 20, 10}, {30, 40, 34, 24}};
    const std::vector<uint8_t> stream = remoteFxStream(picture, w, h, rects, 2);
    ASSERT_FALSE(stream.empty());
    // RemoteFX is lossy, so the expected pixels come from decoding the stream and not from the
    // picture that went in.
    const std::vector<uint8_t> tile = remoteFxDecoded(stream, w, h);

    rdpSurfaceBits command{};
    command.destLeft = 5;
    command.destTop = 3;
    command.bpp = 32;
    command.codecID = 3;
    command.width = w;
    command.height = h;
    command.bitmapDataLength = uint32_t(stream.size());
    command.bitmapData = stream.data();
    update->onSurfaceBits.fire(context, command);

    // The right and bottom edges are exclusive: a rectangle at 0 with width 20 ends at x = 19.
    auto inside = [&](int x, int y) {
        for (const RFX_RECT& r : rects)
            if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
        return false;
    };
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Tiles are 64 pixels wide, which sets the row length here.
            const uint8_t* t = &tile[(size_t(y) * 64 + x) * 4];
            // The converter swaps nothing here (flag 0x02 clear) and makes the pixel opaque.
            const uint32_t expected = inside(x, y) ? uint32_t(t[0] | t[1] << 8 | t[2] << 16 | 0xFF000000u) : 0;
            if (pixel(x + 5, y + 3) != expected) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    // The tile touches both rectangles and is drawn for each, but the invalid area gets one entry
    // per rectangle, in their order.
    ASSERT_EQ(invalid()->used, 2);
    EXPECT_EQ(invalid()->rect_list[0].left, 5);
    EXPECT_EQ(invalid()->rect_list[0].top, 3);
    EXPECT_EQ(invalid()->rect_list[0].width, 20);
    // The rectangle's x of 30 moved by destLeft 5.
    EXPECT_EQ(invalid()->rect_list[1].left, 35);
    EXPECT_EQ(invalid()->rect_list[1].height, 24);
    // The clipping used for the rectangles must be lifted again, or later drawing would be cut to
    // the last one.
    EXPECT_EQ(gdi->primarySurface->bitmapContext->clip_region->empty, 1);
}

TEST_F(RdpGdiTest, AGdiThatGoesBeforeItsContextLeavesNoHandlerBehind)
{
    makeGdi(32, 0x21);
    rdpUpdatePrimary& primary = update->primary;
    // These pointers stay valid after the GDI goes, because the cache set owns the caches.
    rdpBrushCache* brushes = cacheSet->brushCache.get();
    rdpBitmapCache* bitmaps = cacheSet->bitmapCache.get();
    // Every list the GDI adds to, with the handlers it holds besides the GDI's (the caches' own).
    const auto counts = [&] {
        return std::vector<size_t>{update->onPalette.count(),   update->onSurfaceBits.count(),
                                   update->onSetBounds.count(), primary.onDstBlt.count(),
                                   primary.onScrBlt.count(),    primary.onOpaqueRect.count(),
                                   primary.onMultiOpaqueRect.count(), primary.onLineTo.count(),
                                   primary.onPolyline.count(),  primary.onEllipseSC.count(),
                                   primary.onEllipseCB.count(), brushes->onPatBlt.count(),
                                   brushes->onPolygonSC.count(), brushes->onPolygonCB.count(),
                                   bitmaps->onMemBlt.count(),   bitmaps->onMem3Blt.count()};
    };
    const std::vector<size_t> withGdi = counts();
    gdi = nullptr;
    // Every one of these lists drops to zero, so the GDI's handlers were the only ones in them.
    EXPECT_EQ(counts(), std::vector<size_t>(withGdi.size(), 0));
    EXPECT_EQ(context->gdi, nullptr);

    // Updates of every path the GDI drew on reach nothing of it (AddressSanitizer would see a
    // handler of the GDI that went).
    rdpPalette palette;
    palette.numberColors = 256;
    update->onPalette.fire(palette);
    const uint32_t pixels[4] = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000};
    rdpSurfaceBits bits{};
    bits.bpp = 32;
    bits.width = bits.height = 2;
    bits.bitmapDataLength = sizeof pixels;
    bits.bitmapData = reinterpret_cast<const uint8_t*>(pixels);
    update->onSurfaceBits.fire(context, bits);
    // The orders below are well formed and would draw if a handler of the old GDI were still
    // there.
    rdpOpaqueRectOrder rect{0, 0, 4, 4, 0x00FF00};
    update->onSetBounds.fire(context, nullptr);
    primary.onOpaqueRect.fire(context, &rect);
    rdpPatBltOrder pattern{};
    pattern.nWidth = pattern.nHeight = 4;
    pattern.bRop = 0xF0;
    // The caches still listen on this event and pass the order to their own list, which no longer
    // holds a GDI handler.
    primary.onPatBlt.fire(context, &pattern);
    rdpMemBltOrder copy{};
    copy.nWidth = copy.nHeight = 4;
    copy.bRop = 0xCC;
    primary.onMemBlt.fire(context, &copy);

    // A GDI made next on the same context draws once, with only its own handlers.
    gdi = rdpGdi::create(context, 0x21);
    // Equal counts mean that the new GDI registered the same number of handlers and found none
    // left over.
    EXPECT_EQ(counts(), withGdi);
    primary.onOpaqueRect.fire(context, &rect);
    EXPECT_EQ(pixel(3, 3) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(invalid()->used, 1);
}

} // namespace
