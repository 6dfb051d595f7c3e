// The offscreen cache: what its creation announces, Create Offscreen Bitmap with its delete list
// and the bound on sizes and total, and Switch Surface to made and unmade surfaces.

#include "RDP/cache/RdpOffscreenCache.h"

#include "RDP/cache/RdpCacheTestSupport.h"
#include "RDP/cache/RdpNineGridCache.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::CacheTest;

class RdpOffscreenCacheTest : public CacheTest {
protected:
    void SetUp() override
    {
        CacheTest::SetUp();
        // The byte counts in these tests rest on 4 bytes per pixel.
        settings->colorDepth = 32;
        cache = cacheSet->offscreenCache.get();
        cache->attach(update);
    }
    // deletes is a local copy that the order merely points into, so its indices are valid only
    // while the event fires.
    void create(uint32_t id, uint32_t cx, uint32_t cy, std::vector<uint16_t> deletes = {})
    {
        rdpCreateOffscreenBitmapOrder order{};
        order.id = id;
        order.cx = cx;
        order.cy = cy;
        order.deleteList.cIndices = uint32_t(deletes.size());
        order.deleteList.sIndices = uint32_t(deletes.size());
        order.deleteList.indices = deletes.data();
        update->altsec.onCreateOffscreenBitmap.fire(context, &order);
    }
    rdpOffscreenCache* cache = nullptr;
};

TEST_F(RdpOffscreenCacheTest, CreationAnnouncesTheSizesInTheSettings)
{
    EXPECT_EQ(settings->offscreenCacheKilobytes, 7680u);
    EXPECT_EQ(settings->offscreenCacheSlots, 2000u);
    EXPECT_EQ(settings->nineGridCacheSize, 2560u);
    EXPECT_EQ(settings->nineGridCacheEntries, 256u);
    EXPECT_EQ(cache->drawingSurfaceId, 0xFFFFu);
}

TEST_F(RdpOffscreenCacheTest, CreatingTheCurrentSurfaceSelectsItAtOnceAndDeletesItsList)
{
    create(3, 100, 50);
    create(4, 10, 10);
    update->onSwitchSurface.fire(context, 3);
    EXPECT_EQ(journal.drawingSurface, "bitmap1");
    journal.calls.clear();
    create(3, 64, 64, {4});
    // The new surface exists before the old one goes, drawing passes over the screen in between,
    // and the delete list comes last.
    EXPECT_EQ(journal.calls,
              (std::vector<std::string>{"bitmap3 createSurface", "select screen", "bitmap1 delete",
                                        "bitmap3 setAsDrawingSurface 0",
                                        "bitmap2 delete"}));
    EXPECT_EQ(journal.drawingSurface, "bitmap3");
    EXPECT_EQ(cache->lookup(4), nullptr);
    EXPECT_EQ(cache->totalBytes, 64u * 64 * 4);
    // The peak is from before the replacement: 5000 and 100 pixels at 4 bytes make 20400.
    // Afterwards the total is 20400 - 20000 + 16384 = 16784, which is lower, and deleting surface
    // 4 brings it to 16384.
    EXPECT_EQ(cache->peakBytes, (100u * 50 + 100) * 4);
}

TEST_F(RdpOffscreenCacheTest, SwitchingToAnUnmadeSurfaceSelectsTheScreenAndKeepsTheId)
{
    LogCapture logs;
    create(1, 8, 8);
    update->onSwitchSurface.fire(context, 1);
    update->onSwitchSurface.fire(context, 77);
    EXPECT_EQ(journal.drawingSurface, "screen");
    // 77, or 0x4D in the message, stays the current id although drawing went to the screen.
    EXPECT_EQ(cache->drawingSurfaceId, 77u);
    EXPECT_TRUE(logs.contains("OffscreenBitmapCache", 3, "Non-exsiting bitmap requested by index 0x004D"));
    update->onSwitchSurface.fire(context, 1);
    update->onSwitchSurface.fire(context, 0xFFFF);
    EXPECT_EQ(journal.drawingSurface, "screen");
    EXPECT_EQ(cache->drawingSurfaceId, 0xFFFFu);
}

// Surface 5 is deleted through the list of another surface's order, so the switch to the screen
// has to come from the removal itself.
TEST_F(RdpOffscreenCacheTest, DeletingTheCurrentSurfaceSendsDrawingToTheScreen)
{
    create(5, 8, 8);
    update->onSwitchSurface.fire(context, 5);
    create(6, 8, 8, {5});
    EXPECT_EQ(journal.drawingSurface, "screen");
    EXPECT_EQ(cache->lookup(5), nullptr);
}

TEST_F(RdpOffscreenCacheTest, SurfacesOutsideTheAnnouncedSizeAreRefusedAndTheirSlotEmptied)
{
    LogCapture logs;
    // 1920 × 1000 × 4 bytes fit in 7680 KB once, not twice.
    create(1, 1920, 1000);
    ASSERT_NE(cache->lookup(1), nullptr);
    struct Case {
        uint32_t id, cx, cy;
    } cases[] = {{2, 65535, 65535}, {2, 1920, 1000}, {2, 0, 10}, {2, 16385, 1}, {1, 1921, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy);
        logs.clear();
        create(c.id, c.cx, c.cy);
        EXPECT_EQ(cache->slots[c.id], nullptr);
        EXPECT_TRUE(logs.contains("OffscreenBitmapCache", 3, "refused: outside the announced 7680 KB"));
    }
    EXPECT_EQ(cache->totalBytes, 0u);
    // Replacing a surface counts only the new one.
    create(1, 1920, 1000);
    create(1, 1920, 1000);
    EXPECT_NE(cache->lookup(1), nullptr);
    // A side of exactly 16384 is allowed, and its 65536 bytes fit in the 184320 that surface 1
    // leaves.
    create(2, 16384, 1);
    EXPECT_NE(cache->lookup(2), nullptr);
}

TEST_F(RdpOffscreenCacheTest, IndexesOutOfRangeAreWrittenToStandardError)
{
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    // Index 2000, or 0x07D0, is one past the last slot and is logged. Index 3 is in range but
    // empty, and removing it says nothing.
    create(1, 8, 8, {2000, 3});
    cache->remove(2000);
    EXPECT_FALSE(cache->store(2000, nullptr));
    EXPECT_EQ(diagnostics->messagesOf("hrdp.cache"), "invalid offscreen bitmap index (delete): 0x07D0\n"
                                                      "invalid offscreen bitmap index (delete): 0x07D0\n"
                                                      "invalid offscreen bitmap index: 0x07D0\n");
    rdpNineGridCache* nineGrid = cacheSet->nineGridCache.get();
    // The first capture ends here; assigning alone would build the second one while the first
    // still existed.
    diagnostics.reset();
    diagnostics = std::make_unique<halvane::test::LogCapture>();
    EXPECT_EQ(nineGrid->lookup(256), nullptr);
    EXPECT_EQ(nineGrid->lookup(0), nullptr);
    // The cache frees this block although it refuses the index, so the test keeps no pointer to
    // it.
    nineGrid->store(256, std::malloc(4));
    nineGrid->store(1, std::malloc(4));
    EXPECT_NE(nineGrid->lookup(1), nullptr);
    EXPECT_EQ(diagnostics->messagesOf("hrdp.cache"),
              "invalid NineGrid index: 0x0100\ninvalid NineGrid at index: 0x0000\ninvalid NineGrid index: 0x0100\n");
}

} // namespace
