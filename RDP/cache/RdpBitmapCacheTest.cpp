// The bitmap cache from order records built here: slots by id and index with the waiting-list
// slot, the three Cache Bitmap revisions, MemBlt and Mem3Blt resolution, and bitmap updates
// painted through one object.

#include "RDP/cache/RdpBitmapCache.h"

#include "RDP/cache/RdpBrushCache.h"
#include "RDP/cache/RdpCacheTestSupport.h"
#include "RDP/cache/RdpOffscreenCache.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::CacheTest;
using halvane::test::rdp::RecordingBitmapObject;

// Checks the cache by firing the update object's lists, as arriving orders would, and reading what
// the bitmap objects write into a shared journal. SetUp attaches the bitmap and offscreen caches,
// then adds listeners that journal each blit reaching the drawing stage. Objects are numbered as
// they are made, so a name such as bitmap2 tells which order created it. Most checks compare the
// whole journal, which fixes the order of decode, surface, paint and delete as well as their
// presence; clearing it between steps isolates the calls of one order.
class RdpBitmapCacheTest : public CacheTest {
protected:
    void SetUp() override
    {
        CacheTest::SetUp();
        cache = cacheSet->bitmapCache.get();
        cacheSet->bitmapCache->attach(update);
        cacheSet->offscreenCache->attach(update);
        cache->onMemBlt.add([this](void*, rdpMemBltOrder* order) {
            journal.calls.push_back("MemBlt " + static_cast<RecordingBitmapObject*>(order->bitmap)->name());
        });
        cache->onMem3Blt.add([this](void*, rdpMem3BltOrder* order) {
            // Reads the first pattern byte, so an order that reaches this listener must have its
            // brush data set. In these tests that comes from the brush cache.
            journal.calls.push_back("Mem3Blt style " + std::to_string(order->brush.style) + " bpp " +
                                    std::to_string(order->brush.bpp) + " data " + std::to_string(order->brush.data[0]));
        });
    }
    void cacheBitmap(uint32_t id, uint32_t index)
    {
        rdpCacheBitmapOrder order{};
        order.cacheId = id;
        order.cacheIndex = index;
        order.bitmapWidth = 4;
        order.bitmapHeight = 2;
        order.bitmapBpp = 16;
        // The 16 bytes are exactly 4 x 2 pixels at 2 bytes each.
        order.bitmapLength = sizeof(pixels);
        order.bitmapDataStream = pixels;
        update->secondary.onCacheBitmap.fire(context, &order);
    }
    uint8_t pixels[16] = {};
    rdpBitmapCache* cache = nullptr;
};

TEST_F(RdpBitmapCacheTest, SlotsAreAddressedByCellAndIndexWithTheWaitingSlotLast)
{
    LogCapture logs;
    cacheBitmap(2, 0x7FFF);
    // The cell has 2048 entries, so its waiting-list slot is number 2048, one past the last
    // ordinary index 2047.
    rdpBitmapObject* waiting = cache->cellTable[2].entries[2048];
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(cache->lookup(2, 0x7FFF), waiting);
    EXPECT_EQ(cache->lookup(2, 2048), waiting);
    // A decode entry reads as size, depth, length, then u or c for uncompressed or compressed with
    // the codec id. No delete follows, because the slot was empty.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"bitmap1 decode 4x2 16 16 u0", "bitmap1 createSurface"}));

    struct Case {
        // One case for each range check in store(): an unknown cell, and an index one past the
        // waiting-list slot of a cell of 600 entries.
        uint32_t id, index;
        const char* text;
    } cases[] = {{5, 0, "put invalid bitmap cell id: 5\n"}, {0, 601, "put invalid bitmap index 601 in cell id: 0\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        journal.calls.clear();
        cacheBitmap(c.id, c.index);
        // The bitmap is decoded before its slot is checked, so an object is made even for a bad
        // address and must be given up again.
        EXPECT_TRUE(logs.contains("bitmapCache", 3, c.text));
        // The new object goes again; nothing was stored.
        EXPECT_EQ(journal.calls.back(), "bitmap" + std::to_string(made) + " delete");
    }
    EXPECT_EQ(cache->lookup(5, 0), nullptr);
    EXPECT_TRUE(logs.contains("bitmapCache", 3, "get invalid bitmap cell id: 5\n"));
    EXPECT_EQ(cache->lookup(0, 601), nullptr);
    EXPECT_TRUE(logs.contains("bitmapCache", 3, "get invalid bitmap index 601 in cell id: 0\n"));
    // Slot 600 is in range as the waiting-list slot; it gives null because nothing has been put
    // there.
    EXPECT_EQ(cache->lookup(0, 600), nullptr);
}

TEST_F(RdpBitmapCacheTest, ACachedBitmapReplacesTheSlotOnlyWhenItDecodes)
{
    cacheBitmap(0, 7);
    rdpBitmapObject* first = cache->lookup(0, 7);
    // The second object now fails to decode and is deleted before the slot is touched, so bitmap1
    // stays.
    journal.decodes = false;
    cacheBitmap(0, 7);
    EXPECT_EQ(cache->lookup(0, 7), first);
    journal.decodes = true;
    journal.calls.clear();
    cacheBitmap(0, 7);
    // The replacement is made while bitmap1 is still alive, so the two addresses cannot coincide
    // and the comparison is meaningful.
    EXPECT_NE(cache->lookup(0, 7), first);
    // The old bitmap's delete comes last, after the new one has been decoded, given its surface
    // and stored.
    EXPECT_EQ(journal.calls.back(), "bitmap1 delete");
}

TEST_F(RdpBitmapCacheTest, LaterRevisionsTakeTheSessionDepthForZeroAndV3ItsCodec)
{
    // Both orders below leave their depth at 0, so 32 must come from here and be written back into
    // each record.
    settings->colorDepth = 32;
    rdpCacheBitmapV2Order v2{};
    v2.cacheId = 1;
    v2.cacheIndex = 3;
    v2.bitmapWidth = 8;
    v2.bitmapHeight = 8;
    v2.bitmapLength = 16;
    v2.compressed = true;
    v2.bitmapDataStream = pixels;
    update->secondary.onCacheBitmapV2.fire(context, &v2);
    EXPECT_EQ(v2.bitmapBpp, 32u);
    rdpCacheBitmapV3Order v3{};
    v3.cacheId = 1;
    v3.cacheIndex = 4;
    // After the leading 0 come codec 3, the size 64 x 32, the length 16 and the data. The order
    // has no compressed flag set here, yet the journal shows c3.
    v3.bitmapData = {0, 3, 64, 32, 16, pixels};
    update->secondary.onCacheBitmapV3.fire(context, &v3);
    EXPECT_EQ(v3.bpp, 32u);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"bitmap1 decode 8x8 32 16 c0", "bitmap1 createSurface",
                                                       "bitmap2 decode 64x32 32 16 c3", "bitmap2 createSurface"}));
    EXPECT_NE(cache->lookup(1, 3), nullptr);
    EXPECT_NE(cache->lookup(1, 4), nullptr);
}

TEST_F(RdpBitmapCacheTest, MemBltFindsItsBitmapInEitherCacheOrIsDropped)
{
    LogCapture logs;
    cacheBitmap(1, 9);
    rdpCreateOffscreenBitmapOrder offscreen{};
    offscreen.id = 12;
    offscreen.cx = offscreen.cy = 16;
    // Makes bitmap2 in the offscreen cache under id 12, while bitmap1 sits in slot 9 of cell 1.
    update->altsec.onCreateOffscreenBitmap.fire(context, &offscreen);
    journal.calls.clear();
    rdpMemBltOrder order{};
    order.cacheId = 1;
    order.cacheIndex = 9;
    update->primary.onMemBlt.fire(context, &order);
    // The same record now points at the offscreen cache; the cell id alone decides which cache is
    // searched.
    order.cacheId = 255;
    order.cacheIndex = 12;
    update->primary.onMemBlt.fire(context, &order);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"MemBlt bitmap1", "MemBlt bitmap2"}));
    journal.calls.clear();
    // 2000 is 0x07D0, beyond the offscreen cache's limit, while 13 below is within it but empty.
    // Each logs its own message, and neither reaches a listener.
    order.cacheIndex = 2000;
    update->primary.onMemBlt.fire(context, &order);
    EXPECT_TRUE(logs.contains("OffscreenBitmapCache", 3,
                              "Bitmap index 0x07D0 above max entries, primary surface substituted"));
    order.cacheIndex = 13;
    update->primary.onMemBlt.fire(context, &order);
    EXPECT_TRUE(logs.contains("OffscreenBitmapCache", 3,
                              "Non-exsiting bitmap requested by index 0x000D, primary surface substituted"));
    order.cacheId = 1;
    order.cacheIndex = 8;
    update->primary.onMemBlt.fire(context, &order);
    // Covers all three misses. The record still holds bitmap2 from the earlier blit, so an empty
    // journal shows that nothing was drawn with that old pointer.
    EXPECT_TRUE(journal.calls.empty());
}

TEST_F(RdpBitmapCacheTest, Mem3BltDrawsWithItsCachedBrushAsAPatternOrNotAtAll)
{
    cacheBitmap(0, 1);
    rdpCacheBrushOrder brush{};
    brush.cacheIndex = 4;
    brush.bpp = 16;
    brush.data[0] = 0x5A;
    // The fixture does not attach the brush cache, so this has to come before the brush order is
    // fired or the pattern would not be kept.
    cacheSet->brushCache->attach(update);
    update->secondary.onCacheBrush.fire(context, &brush);
    journal.calls.clear();
    rdpMem3BltOrder order{};
    order.cacheId = 0;
    order.cacheIndex = 1;
    // 0x84 carries the cached-brush bit 0x80, so the pattern is taken from index 4. The listener
    // sees style 3 and the first byte 0x5A, which is 90.
    order.brush.style = 0x84;
    order.brush.bpp = 16;
    order.brush.index = 4;
    update->primary.onMem3Blt.fire(context, &order);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"Mem3Blt style 3 bpp 16 data 90"}));
    // The restored style matters below: the record is fired again with another index and must
    // still ask the brush cache.
    EXPECT_EQ(order.brush.style, 0x84u);
    journal.calls.clear();
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    order.brush.index = 5;
    update->primary.onMem3Blt.fire(context, &order);
    // Slot 5 holds no brush. The bitmap itself is found, so it is the missing pattern alone that
    // stops the blit.
    EXPECT_EQ(diagnostics->messagesOf("hrdp.cache"), "invalid brush (0 bpp) at index: 0x0005\n");
    EXPECT_TRUE(journal.calls.empty());
}

TEST_F(RdpBitmapCacheTest, ABitmapUpdatePaintsEachRectangleThroughOneObject)
{
    rdpBitmapUpdate bitmapUpdate;
    for (uint32_t i = 0; i < 3; ++i) {
        rdpBitmapData r{};
        // The right edge is inclusive: columns 10 to 13 for the second rectangle make its 4 pixels
        // of width.
        r.destLeft = 10 * i;
        r.destRight = 10 * i + 3;
        r.destBottom = 1;
        r.width = 4;
        r.height = 2;
        r.bitsPerPixel = 16;
        r.bitmapLength = 16;
        r.bitmapDataStream = pixels;
        bitmapUpdate.rectangles.push_back(r);
    }
    bitmapUpdate.numberRectangles = 3;
    update->onBitmapUpdate.fire(bitmapUpdate);
    // The first rectangle has no surface to release; each later one releases its predecessor's
    // before creating its own. Reaching decode at all shows that direct painting was declined.
    const std::vector<std::string> first = {"bitmap1 decode 4x2 16 16 u0", "bitmap1 createSurface",
                                            "bitmap1 paintToScreen"};
    const std::vector<std::string> next = {"bitmap1 decode 4x2 16 16 u0", "bitmap1 releaseSurface",
                                           "bitmap1 createSurface", "bitmap1 paintToScreen"};
    std::vector<std::string> expected = first;
    expected.insert(expected.end(), next.begin(), next.end());
    expected.insert(expected.end(), next.begin(), next.end());
    EXPECT_EQ(journal.calls, expected);
    EXPECT_TRUE(cache->updateBitmap->ephemeral);
    // The object keeps the position of the last rectangle, 10 x 2 = 20 to 23.
    EXPECT_EQ(cache->updateBitmap->left, 20u);
    EXPECT_EQ(cache->updateBitmap->right, 23u);
    // A rectangle that does not decode is not painted with the last one's pixels.
    journal.calls.clear();
    journal.decodes = false;
    // The list still holds three rectangles, but the count stops the loop after one, so a single
    // decode is expected.
    bitmapUpdate.numberRectangles = 1;
    update->onBitmapUpdate.fire(bitmapUpdate);
    // The failed decode comes before the release, so the previous surface is left in place and
    // nothing is painted.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"bitmap1 decode 4x2 16 16 u0"}));
    // Four rectangles over two updates have used the same object.
    EXPECT_EQ(made, 1);
}

} // namespace
