// The GDI's drawing of the orders: streams from senders written from the order layouts
// (Tests/RDPPeer/drawing_orders.py, and secondary_orders.py for the caches and offscreen surfaces
// they fill), decoded and drawn into the screen, equal the sender's model of the picture; and the
// handlers' brushes, bounds, sources, lines and logged styles one by one.

#include "RDP/gdi/RdpGdi.h"

#include "RDP/cache/RdpCacheSet.h"
#include "RDP/cache/RdpGlyphCache.h"
#include "RDP/gdi/GdiObjects.h"
#include "RDP/gdi/GdiRop3.h"
#include "RDP/gdi/RdpGdiTestSupport.h"
#include "RDP/portability/wStream.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::GdiTest;

// Draws orders by three routes and checks the pixels that result. Whole scenes come as text from a
// Python sender, are parsed into a SenderOutput, pass through the order dispatcher and are
// compared with the sender's own picture. Other tests fire update events, which take in the caches
// on the way, or call the GDI's draw methods directly to look at one rule. Order colours carry red
// in the low byte while the rgb and countColour helpers give it in the high byte, so expected
// values often look reversed.
struct SenderOutput {
    int width = 0, height = 0;
    uint32_t orders = 0;
    std::vector<uint8_t> stream, pixels;
};

// scenario: the sender's file under Tests/RDPPeer and its argument.
SenderOutput runDrawingOrders(const std::string& scenario)
{
    const std::string script = halvane::test::sourcePath("Tests/RDPPeer").string() + "/" + scenario;
    // The sender prints words, each keyword followed by its values: surface with a size, orders
    // with a count and hex bytes, pixels with hex bytes. A word that is no keyword is skipped.
    std::istringstream lines(halvane::test::runOnBytes("/usr/bin/python3 " + script, {}));
    SenderOutput out;
    std::string word, text;
    while (lines >> word) {
        if (word == "surface") {
            lines >> out.width >> out.height;
        } else if (word == "orders") {
            lines >> out.orders >> text;
            out.stream = halvane::test::fromHex(text);
        } else if (word == "pixels") {
            lines >> text;
            out.pixels = halvane::test::fromHex(text);
        }
    }
    return out;
}

class RdpGdiOrdersTest : public GdiTest {
protected:
    // Each order through the order dispatcher, as an orders update hands them over.
    void dispatch(const std::vector<uint8_t>& stream, uint32_t count)
    {
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(const_cast<uint8_t*>(stream.data()), stream.size(), false);
        // A failed assertion leaves only this helper; the calling test goes on with its own
        // checks.
        for (uint32_t i = 0; i < count; ++i) ASSERT_TRUE(update_dispatch_order(update, s.get())) << "order " << i;
        // Leftover bytes mean an order was decoded with the wrong length, which the picture alone
        // might not show.
        EXPECT_EQ(ws_remaining(s.get()), 0u);
    }
    // Drops the top byte, so the comparisons don't depend on alpha.
    uint32_t rgb(int x, int y) const { return pixel(x, y) & 0xFFFFFF; }
    // The screen against the sender's picture (red, green, blue bytes a pixel).
    void expectPicture(const SenderOutput& out)
    {
        int wrong = 0;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                const uint8_t* p = &out.pixels[(size_t(y) * out.width + x) * 3];
                const uint32_t want = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                // Counts every wrong pixel but describes just the first five, which keeps a badly
                // broken picture from flooding the output.
                if (rgb(x, y) != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << rgb(x, y) << ", not "
                                  << want;
            }
        EXPECT_EQ(wrong, 0);
    }
    // Looked up on every call, because a surface switch changes the answer.
    GDI_DC* drawing() const { return gdi->drawingSurface->bitmapContext; }
    // Calls the draw method directly, past the decoder and its order state. The colour is in the
    // order's byte order: 0x0A0B0C reads back through rgb as 0x0C0B0A.
    void fillScreen(uint32_t colour)
    {
        rdpOpaqueRectOrder o{0, 0, gdi->width, gdi->height, colour};
        gdi->drawOpaqueRect(&o);
    }
    int countColour(uint32_t colour) const
    {
        int n = 0;
        for (int y = 0; y < gdi->height; ++y)
            for (int x = 0; x < gdi->width; ++x) n += rgb(x, y) == colour;
        return n;
    }
};

TEST_F(RdpGdiOrdersTest, ASendersOrdersDrawItsPicture)
{
    HALVANE_REQUIRE_TOOL("python3");
    for (const std::string scenario :
         {"drawing_orders.py scene", "drawing_orders.py glyph-runs", "secondary_orders.py caches"}) {
        SCOPED_TRACE(scenario);
        const SenderOutput out = runDrawingOrders(scenario);
        // Without this a sender that printed nothing would leave an empty picture, and the
        // comparison would pass on no pixels.
        ASSERT_GT(out.orders, 0u);
        makeGdi(32, 0x21, uint32_t(out.width), uint32_t(out.height));
        // Orders send only the fields that changed since the last one, so the state left by one
        // scenario would distort the first orders of the next.
        update_clear_order_state(update);
        // Assigned for every scenario, not just the one that needs it, so that true can't carry
        // over.
        update->orders.glyphV2 = scenario == "drawing_orders.py glyph-runs";
        dispatch(out.stream, out.orders);
        expectPicture(out);
    }
}

TEST_F(RdpGdiOrdersTest, TheRopTableKeepsTheIndexInTheHighWord)
{
    const struct {
        uint8_t index;
        uint32_t code;
    } cases[] = {{0xCC, 0x00CC0020}, {0xF0, 0x00F00021}, {0x00, 0x00000042}, {0xFF, 0x00FF0062},
                 {0x5A, 0x005A0049}, {0xE2, 0x00E20746}, {0x55, 0x00550009}};
    for (const auto& c : cases) EXPECT_EQ(gdi_rop3_code(c.index), c.code) << int(c.index);
    // The shift gives the index back for all 256 entries, for example 0x00E20746 >> 16 = 0xE2; an
    // entry out of place in the table would fail here.
    for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(gdi_rop3_code(uint8_t(i)) >> 16, i);
}

TEST_F(RdpGdiOrdersTest, PatBltDrawsWithATemporaryBrushAndSelectsThePreviousOneAgain)
{
    makeGdi(32, 0x21);
    // Serves as a marker: the checks compare the pointer, and the colour must never appear on the
    // screen.
    GDI_BRUSH* previous = gdi_CreateSolidBrush(0x123456);
    drawing()->fill_brush = previous;

    rdpPatBltOrder solid{};
    // Raster operation 0xF0 copies the brush alone. The zeroed order leaves the brush style at 0,
    // solid.
    solid.nLeftRect = 4, solid.nTopRect = 4, solid.nWidth = 8, solid.nHeight = 8, solid.bRop = 0xF0;
    solid.foreColor = 0x0000FF; // red on the wire: its first byte
    solid.backColor = 0x00FF00;
    gdi->drawPatBlt(&solid);
    EXPECT_EQ(rgb(4, 4), 0xFF0000u);
    EXPECT_EQ(rgb(11, 11), 0xFF0000u);
    // The rectangle covers 4 to 11 in both directions, so (12, 12) is the first pixel beyond its
    // corner.
    EXPECT_EQ(rgb(12, 12), 0u);
    EXPECT_EQ(drawing()->fill_brush, previous);

    // Hatch 0 (horizontal): one row in eight in the fore colour, the others in the back colour.
    rdpPatBltOrder hatch = solid;
    hatch.nLeftRect = 20, hatch.nTopRect = 16, hatch.nWidth = 8, hatch.nHeight = 8;
    hatch.brush.style = 2, hatch.brush.hatch = 0;
    gdi->drawPatBlt(&hatch);
    // Counts the rows in the fore colour without fixing which one it is, so the test holds
    // wherever the pattern starts.
    int foreRows = 0;
    for (int y = 16; y < 24; ++y) {
        const uint32_t first = rgb(20, y);
        for (int x = 20; x < 28; ++x) EXPECT_EQ(rgb(x, y), first) << x << "," << y;
        EXPECT_TRUE(first == 0xFF0000u || first == 0x00FF00u) << std::hex << first;
        foreRows += first == 0xFF0000u;
    }
    EXPECT_EQ(foreRows, 1);
    EXPECT_EQ(drawing()->fill_brush, previous);

    // A 1-bit pattern brush: set bits in the back colour.
    rdpPatBltOrder pattern = solid;
    pattern.nLeftRect = 40, pattern.nTopRect = 0, pattern.nWidth = 8, pattern.nHeight = 8;
    pattern.brush.style = 3, pattern.brush.bpp = 1;
    // The rows alternate, so a pattern drawn upside down would swap the two colours expected
    // below.
    uint8_t rows[8] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
    pattern.brush.data = rows;
    gdi->drawPatBlt(&pattern);
    EXPECT_EQ(rgb(40, 0), 0x00FF00u);
    EXPECT_EQ(rgb(40, 1), 0xFF0000u);
    EXPECT_EQ(drawing()->fill_brush, previous);
    // The brush is taken off the context before it is deleted, or fill_brush would be left
    // pointing at freed memory.
    drawing()->fill_brush = nullptr;
    gdi_DeleteObject(previous);
}

TEST_F(RdpGdiOrdersTest, BrushStylesThatAreNotDrawnAreLoggedAndLeaveTheSurface)
{
    makeGdi(32, 0x21);
    fillScreen(0x0A0B0C);
    LogCapture log;
    rdpPatBltOrder nullBrush{};
    // White over the whole 64x48 screen, so that anything drawn by mistake spoils the colour count
    // at the end.
    nullBrush.nWidth = 64, nullBrush.nHeight = 48, nullBrush.bRop = 0xF0, nullBrush.foreColor = 0xFFFFFF;
    nullBrush.brush.style = 1;
    gdi->drawPatBlt(&nullBrush);
    EXPECT_TRUE(log.contains("hrdp.gdi", 3, "unimplemented brush style:1"));
    rdpPatBltOrder hatch7 = nullBrush;
    // The hatch table ends at 5. The message names the style, 2, and not the hatch number.
    hatch7.brush.style = 2, hatch7.brush.hatch = 7;
    gdi->drawPatBlt(&hatch7);
    EXPECT_TRUE(log.contains("hrdp.gdi", 3, "unimplemented brush style:2"));

    // The bitmap has to be in the cache first: without a source, Mem3Blt returns before it looks
    // at the brush and logs nothing.
    rdpCacheBitmapV2Order cached{};
    cached.cacheId = 0, cached.cacheIndex = 1, cached.bitmapBpp = 32, cached.bitmapWidth = 8, cached.bitmapHeight = 8;
    std::vector<uint8_t> white(8 * 8 * 4, 0xFF);
    cached.bitmapLength = uint32_t(white.size());
    cached.bitmapDataStream = white.data();
    update->secondary.onCacheBitmapV2.fire(context, &cached);
    rdpMem3BltOrder mem3{};
    mem3.cacheId = 0, mem3.cacheIndex = 1, mem3.nWidth = 8, mem3.nHeight = 8, mem3.bRop = 0xCC;
    mem3.brush.style = 2;
    // Fired on the update, not on the GDI: the bitmap cache turns cacheId and cacheIndex into the
    // bitmap and passes the order on.
    update->primary.onMem3Blt.fire(context, &mem3);
    EXPECT_TRUE(log.contains("hrdp.gdi", 3, "Mem3Blt unimplemented brush style:2"));
    rdpEllipseSCOrder ellipse{0, 0, 30, 30, 13, 1, 0xFFFFFF};
    update->primary.onEllipseSC.fire(context, &ellipse);
    EXPECT_TRUE(log.contains("hrdp.gdi", 3, "EllipseSC"));
    // All 3072 pixels still have the fill colour, so none of the four orders touched the screen.
    EXPECT_EQ(countColour(0x0C0B0A), 64 * 48);

    // The same Mem3Blt with a solid brush copies the bitmap.
    mem3.brush.style = 0;
    update->primary.onMem3Blt.fire(context, &mem3);
    EXPECT_EQ(rgb(7, 7), 0xFFFFFFu);
    EXPECT_EQ(rgb(8, 8), 0x0C0B0Au);
}

TEST_F(RdpGdiOrdersTest, BoundsClipExactlyOneOrder)
{
    makeGdi(32, 0x21);
    update_clear_order_state(update);
    // OpaqueRect over the whole screen with bounds 10, 20, 19, 29 (absolute, flags 0x0F), then the
    // same order without bounds but a new colour.
    dispatch({0x0D, 0x0A, 0x7F, 0x0F, 10, 0, 20, 0, 19, 0, 29, 0, 0, 0, 0, 0, 64, 0, 48, 0, 0xFF, 0xFF, 0xFF}, 1);
    // Both edges count: columns 10 to 19 by rows 20 to 29 make 100 pixels.
    EXPECT_EQ(countColour(0xFFFFFF), 100);
    EXPECT_EQ(rgb(10, 20), 0xFFFFFFu);
    EXPECT_EQ(rgb(19, 29), 0xFFFFFFu);
    EXPECT_EQ(rgb(20, 29), 0u);
    // The dispatcher lifts the clip as soon as the order is drawn, before the next one arrives.
    EXPECT_TRUE(drawing()->clip_region->empty);
    // Sends just the three colour bytes 0x40, 0, 0. The rectangle comes from the order state the
    // first order left, so this must run on the same state.
    dispatch({0x01, 0x70, 0x40, 0x00, 0x00}, 1);
    EXPECT_EQ(countColour(0x400000), 64 * 48) << "the second order is not clipped";
}

TEST_F(RdpGdiOrdersTest, ScrBltCopiesFromTheScreenIntoTheSelectedOffscreenSurface)
{
    makeGdi(32, 0x21);
    // The mark is drawn while the screen is still selected, which makes the screen the only
    // surface that holds it.
    rdpOpaqueRectOrder mark{3, 2, 4, 4, 0x00FF00};
    gdi->drawOpaqueRect(&mark);
    rdpCreateOffscreenBitmapOrder create{};
    create.id = 3, create.cx = 16, create.cy = 16;
    update->altsec.onCreateOffscreenBitmap.fire(context, &create);
    update->onSwitchSurface.fire(context, 3);
    rdpGdiBitmap* offscreen = gdi->drawingSurface;
    ASSERT_NE(offscreen, gdi->primarySurface);
    rdpScrBltOrder copy{0, 0, 8, 8, 0xCC, 0, 0};
    update->primary.onScrBlt.fire(context, &copy);
    uint32_t copied = 0;
    // Row 2, column 3 of a surface 16 pixels wide at 4 bytes each: byte (2 * 16 + 3) * 4 = 140.
    // This is the mark's top left pixel, at its place on the screen.
    std::memcpy(&copied, offscreen->bitmapSurface->pixels + (2 * 16 + 3) * 4, 4);
    EXPECT_EQ(copied & 0xFFFFFF, 0x00FF00u);
    // One row higher lies above the mark, so a copy shifted by a row would fail here.
    std::memcpy(&copied, offscreen->bitmapSurface->pixels + (1 * 16 + 3) * 4, 4);
    EXPECT_EQ(copied & 0xFFFFFF, 0u);
    // 0xFFFF selects the screen again.
    update->onSwitchSurface.fire(context, 0xFFFF);
}

TEST_F(RdpGdiOrdersTest, LinesFollowTheirPointsWithATemporaryPen)
{
    makeGdi(32, 0x21, 128, 128);
    rdpPolylineOrder line{};
    line.xStart = 100, line.yStart = 100, line.bRop2 = 13, line.penColor = 0xFFFFFF;
    rdpDeltaPoint points[] = {{10, 0}, {0, -10}};
    // These points are not in the decoder's buffer, so the handler takes numPoints as given.
    line.points = points, line.numPoints = 2;
    update->primary.onPolyline.fire(context, &line);
    for (int x = 100; x < 110; ++x) EXPECT_EQ(rgb(x, 100), 0xFFFFFFu) << x;
    for (int y = 91; y <= 100; ++y) EXPECT_EQ(rgb(110, y), 0xFFFFFFu) << y;
    // The path from (100, 100) over (110, 100) to (110, 90) has 11 + 10 = 21 pixels. Whether the
    // last one is drawn is left open.
    EXPECT_LE(countColour(0xFFFFFF), 21);
    // The handler deletes its pen, so the context must not keep a pointer to it.
    EXPECT_EQ(drawing()->line_pen, nullptr);

    rdpLineToOrder to{};
    to.nXStart = 0, to.nYStart = 5, to.nXEnd = 20, to.nYEnd = 5, to.bRop2 = 13, to.penWidth = 1;
    to.penColor = 0x00FF00;
    update->primary.onLineTo.fire(context, &to);
    EXPECT_EQ(rgb(0, 5), 0x00FF00u);
    // Stops one short of the end at x = 20, since the test doesn't settle whether a line includes
    // its end point.
    EXPECT_EQ(rgb(19, 5), 0x00FF00u);
    EXPECT_EQ(drawing()->line_pen, nullptr);
}

TEST_F(RdpGdiOrdersTest, APolylineThatRaisesItsCountWithoutPointsWalksOnlyThePointsHeld)
{
    makeGdi(32, 0x21, 128, 128);
    update_clear_order_state(update);
    // Polyline (0x16) from (100, 100), bRop2 13, white, 1 point (10, 0); then numPoints 40 alone.
    dispatch({0x09, 0x16, 0x77, 100, 0, 100, 0, 13, 0xFF, 0xFF, 0xFF, 1, 2, 0x40, 10, 0x01, 0x20, 40}, 2);
    EXPECT_EQ(rgb(109, 100), 0xFFFFFFu);
}

TEST_F(RdpGdiOrdersTest, MultiOpaqueRectDrawsItsListOnly)
{
    makeGdi(32, 0x21);
    rdpMultiOpaqueRectOrder multi{};
    multi.nLeftRect = 0, multi.nTopRect = 0, multi.nWidth = 64, multi.nHeight = 48, multi.color = 0xFFFFFF;
    // The outer rectangle covers the screen, but with no rectangles in the list nothing may be
    // drawn.
    gdi->drawMultiOpaqueRect(&multi);
    EXPECT_EQ(countColour(0xFFFFFF), 0);
    multi.numRectangles = 2;
    // Entries count from 1, as in the decoder; entry 0 stays unused.
    multi.rectangles[1] = {1, 1, 2, 2};
    multi.rectangles[2] = {10, 10, 3, 1};
    gdi->drawMultiOpaqueRect(&multi);
    // 2 * 2 + 3 * 1 = 7 pixels.
    EXPECT_EQ(countColour(0xFFFFFF), 7);
}

} // namespace
