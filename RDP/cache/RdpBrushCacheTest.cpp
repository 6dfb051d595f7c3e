// The brush and palette caches from order records: Cache Brush at each table, cached brushes in
// PatBlt and PolygonCB resolved or dropped, and Cache Color Table in and out of range.

#include "RDP/cache/RdpBrushCache.h"

#include "RDP/cache/RdpCacheTestSupport.h"
#include "RDP/cache/RdpPaletteCache.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::CacheTest;

// Records what comes out of the brush cache's own lists, so a test fires an order at the update
// and reads in drawn what would reach the GDI, in order.
class RdpBrushCacheTest : public CacheTest {
protected:
    void SetUp() override
    {
        CacheTest::SetUp();
        cache = cacheSet->brushCache.get();
        cache->attach(update);
        cacheSet->paletteCache->attach(update);
        // The style and depth are noted while the list fires, since the cache puts the style back
        // afterwards.
        cache->onPatBlt.add([this](void*, rdpPatBltOrder* order) {
            drawn.push_back("PatBlt style " + std::to_string(order->brush.style) + " bpp " +
                            std::to_string(order->brush.bpp));
        });
        cache->onPolygonCB.add([this](void*, rdpPolygonCBOrder* order) {
            drawn.push_back("PolygonCB style " + std::to_string(order->brush.style));
        });
        cache->onPolygonSC.add([this](void*, rdpPolygonSCOrder*) { drawn.push_back("PolygonSC"); });
    }
    void cacheBrush(uint32_t index, uint32_t bpp)
    {
        rdpCacheBrushOrder order{};
        order.cacheIndex = index;
        order.bpp = bpp;
        // Byte i holds i + 1, so a value read back tells its offset in the order's data.
        for (size_t i = 0; i < sizeof(order.data); ++i) order.data[i] = uint8_t(i + 1);
        update->secondary.onCacheBrush.fire(context, &order);
    }
    rdpBrushCache* cache = nullptr;
    std::vector<std::string> drawn;
};

TEST_F(RdpBrushCacheTest, CacheBrushKeepsEightRowsAtItsDepthInItsTable)
{
    // The same index at two depths: the 1-bit brush must not replace the colour one.
    cacheBrush(5, 16);
    cacheBrush(5, 1);
    // Any depth but 1 selects the colour table; lookup then replaces the 8 with the slot's 16.
    uint32_t bpp = 8;
    const uint8_t* colour = cache->lookup(5, &bpp);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(bpp, 16u);
    // 16 bpp keeps 16 * 8 = 128 bytes, so offset 127 is the last one copied and 128 is zero fill.
    EXPECT_EQ(colour[127], 128);
    EXPECT_EQ(colour[128], 0);
    bpp = 1;
    const uint8_t* mono = cache->lookup(5, &bpp);
    ASSERT_NE(mono, nullptr);
    // At 1 bpp only 8 bytes are kept.
    EXPECT_EQ(mono[7], 8);
    EXPECT_EQ(mono[8], 0);
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    // One past the last slot. The first message comes from the store at 32 bpp, the second from
    // the lookup at 1 bpp.
    cacheBrush(64, 32);
    bpp = 1;
    EXPECT_EQ(cache->lookup(64, &bpp), nullptr);
    EXPECT_EQ(diagnostics->messagesOf("hrdp.cache"),
              "invalid brush (32 bpp) index: 0x0040\ninvalid brush (1 bpp) index: 0x0040\n");
}

TEST_F(RdpBrushCacheTest, CachedBrushesAreResolvedForTheDrawingAndEmptySlotsDropTheOrder)
{
    cacheBrush(2, 8);
    rdpPatBltOrder patBlt{};
    patBlt.brush.style = 0x83;
    patBlt.brush.bpp = 8;
    patBlt.brush.index = 2;
    update->primary.onPatBlt.fire(context, &patBlt);
    // The recorder saw style 3, yet the order has its cached style again.
    EXPECT_EQ(patBlt.brush.style, 0x83u);
    EXPECT_EQ(patBlt.brush.data[0], 1);
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    patBlt.brush.index = 3;
    update->primary.onPatBlt.fire(context, &patBlt);
    // The depth logged is that of the empty slot, 0, not the 8 the order carried.
    EXPECT_EQ(diagnostics->messagesOf("hrdp.cache"), "invalid brush (0 bpp) at index: 0x0003\n");
    rdpPatBltOrder solid{};
    // Without the cached bit the brush needs no lookup and goes straight to the drawing.
    solid.brush.style = 0;
    update->primary.onPatBlt.fire(context, &solid);
    rdpPolygonCBOrder polygon{};
    polygon.brush.style = 0x83;
    polygon.brush.bpp = 8;
    polygon.brush.index = 2;
    update->primary.onPolygonCB.fire(context, &polygon);
    rdpPolygonSCOrder polygonSC{};
    update->primary.onPolygonSC.fire(context, &polygonSC);
    // Four entries for five orders: the one naming empty slot 3 was dropped.
    EXPECT_EQ(drawn, (std::vector<std::string>{"PatBlt style 3 bpp 8", "PatBlt style 0 bpp 0", "PolygonCB style 3",
                                               "PolygonSC"}));
}

TEST_F(RdpBrushCacheTest, ColourTablesAreKeptInSixSlots)
{
    LogCapture logs;
    rdpPaletteCache* palettes = cacheSet->paletteCache.get();
    rdpCacheColorTableOrder order{};
    order.numberColors = 256;
    order.colorTable[255] = 0x00ABCDEF;
    // The last of the six slots, checked at the last of its 256 colours.
    order.cacheIndex = 5;
    update->secondary.onCacheColorTable.fire(context, &order);
    ASSERT_NE(palettes->lookup(5), nullptr);
    EXPECT_EQ(palettes->lookup(5)[255], 0x00ABCDEFu);
    order.cacheIndex = 6;
    update->secondary.onCacheColorTable.fire(context, &order);
    // Checked before lookup(6) is called, so the message can only come from the order.
    EXPECT_TRUE(logs.contains("palette", 3, "invalid color table index: 0x0006\n"));
    EXPECT_EQ(palettes->lookup(6), nullptr);
    // Slot 4 is in range but was never filled, which gives the other message, with "at index".
    EXPECT_EQ(palettes->lookup(4), nullptr);
    EXPECT_TRUE(logs.contains("palette", 3, "invalid color table at index: 0x0004\n"));
}

} // namespace
