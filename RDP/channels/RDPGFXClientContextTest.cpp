// The graphics pipeline's surfaces and caches: surface layout, fills, copies within and between
// surfaces (overlap included) and through cache entries with their invalid rectangles, the cache
// slots and size limits, uncompressed data, and commands that do not fit.

#include "RDP/channels/RDPGFXClientContext.h"
#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/channels/RDPGFXSurface.h"

#include "Tests/Support/ExternalCommand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The context is built without an output, so these tests judge commands by their result codes and
// by the surfaces and cache entries they leave behind.
class RDPGFXClientContextTest : public testing::Test {
protected:
    // Plugin and context must know each other: the context is made with the plugin, then
    // registered with it, which lets closing the channel reach the context's cache.
    void SetUp() override
    {
        plugin = YMake<RDPGFXPlugin>();
        context = YMake<RDPGFXClientContext>(plugin.get(), false);
        plugin->setClientContext(context.get());
    }
    // Format 0x20 gives a surface without an alpha plane and 0x21 one with it. A refused creation
    // is reported by EXPECT and the lookup's result is still returned, so the test goes on.
    RDPGFXSurface* create(uint16_t id, uint16_t width, uint16_t height, uint8_t format = 0x20)
    {
        EXPECT_EQ(context->CreateSurface({id, width, height, format}), 0u);
        return context->surface(id);
    }
    // Fills the surface with pattern pixels (and pattern alpha) through uncompressed data.
    void paint(RDPGFXSurface* s, uint32_t seed)
    {
        // The data has four bytes per pixel and no row padding, so its length is width * height *
        // 4 even where the surface's own rows are padded.
        const Bytes data = halvane::test::patternBytes(size_t(s->width) * s->height * 4, seed);
        RDPGFXSurfaceCommand c;
        c.surfaceId = s->surfaceId;
        c.right = c.width = s->width;
        c.bottom = c.height = s->height;
        c.length = uint32_t(data.size());
        c.data = data.data();
        ASSERT_EQ(context->SurfaceCommand(c), 0u);
        // The alpha plane is replaced directly, at its existing size so that its row layout still
        // holds. The seed differs by one so that alpha and pixels don't share a pattern.
        if (s->hasAlpha()) {
            const Bytes alpha = halvane::test::patternBytes(s->alpha.size(), seed + 1);
            s->alpha = alpha;
        }
        // Without this the painted area would join the extents that a test reads after its own
        // command.
        region16_clear(&s->invalidRegion);
    }
    // The bounding box of the invalid region as left, top, right, bottom, with right and bottom
    // exclusive.
    static std::vector<uint32_t> extents(RDPGFXSurface* s)
    {
        const RECTANGLE_16* e = region16_extents(&s->invalidRegion);
        return {e->left, e->top, e->right, e->bottom};
    }
    // Members are destroyed in reverse order, so the context's reference goes before the plugin's.
    YSmartPtr<RDPGFXPlugin> plugin;
    YSmartPtr<RDPGFXClientContext> context;
};

TEST_F(RDPGFXClientContextTest, SurfacesPadTheirRowsToFourPixels)
{
    RDPGFXSurface* plain = create(0, 5, 3);
    ASSERT_TRUE(plain);
    // Five pixels are padded to eight, at four bytes each: 32. The alpha plane has one byte per
    // pixel, hence 8 below.
    EXPECT_EQ(plain->scanline, 32u);
    EXPECT_FALSE(plain->hasAlpha());
    EXPECT_EQ(plain->pixels, Bytes(32 * 3, 0));
    RDPGFXSurface* alpha = create(1, 5, 3, 0x21);
    EXPECT_EQ(alpha->alphaScanline, 8u);
    // New pixels start at zero but new alpha starts opaque.
    EXPECT_EQ(alpha->alpha, Bytes(8 * 3, 0xFF));
    EXPECT_EQ(plugin->surfaceIds(), (std::vector<uint16_t>{0, 1}));
    // Sides beyond 16384 are refused before anything is allocated.
    EXPECT_EQ(context->CreateSurface({2, 16385, 16, 0x20}), 13u);
    EXPECT_EQ(context->CreateSurface({2, 16, 0, 0x20}), 13u);
    EXPECT_FALSE(context->surface(2));
    EXPECT_EQ(context->DeleteSurface({0}), 0u);
    // Deleting a surface that is already gone succeeds too.
    EXPECT_EQ(context->DeleteSurface({0}), 0u);
    EXPECT_FALSE(context->surface(0));
}

// The right and bottom edges are exclusive: a fill to 10 changes pixel 9 and leaves pixel 10. The
// fill's alpha of 4 lands both in the pixel's fourth byte and in the alpha plane.
TEST_F(RDPGFXClientContextTest, SolidFillWritesBGRXAAndTheAlphaPlane)
{
    RDPGFXSurface* s = create(0, 16, 16, 0x21);
    ASSERT_EQ(context->SolidFill({0, 1, 2, 3, 4, {{0, 0, 10, 10}}}), 0u);
    EXPECT_EQ(Bytes(s->pixelsAt(9, 9), s->pixelsAt(9, 9) + 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(Bytes(s->pixelsAt(10, 9), s->pixelsAt(10, 9) + 4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(*s->alphaAt(9, 9), 4);
    EXPECT_EQ(*s->alphaAt(10, 9), 0xFF);
    EXPECT_EQ(extents(s), (std::vector<uint32_t>{0, 0, 10, 10}));

    // With red and blue swapped the surface is XBGR32.
    auto plugin2 = YMake<RDPGFXPlugin>();
    // A plugin of its own keeps this context's surface 0 apart from the one above.
    auto swapped = YMake<RDPGFXClientContext>(plugin2.get(), true);
    ASSERT_EQ(swapped->CreateSurface({0, 4, 4, 0x20}), 0u);
    ASSERT_EQ(swapped->SolidFill({0, 1, 2, 3, 4, {{1, 1, 2, 2}}}), 0u);
    RDPGFXSurface* t = swapped->surface(0);
    EXPECT_EQ(Bytes(t->pixelsAt(1, 1), t->pixelsAt(1, 1) + 4), (Bytes{3, 2, 1, 4}));
}

// The first move needs its rows copied bottom up and the second top down, or rows would be read
// after being overwritten. The third shifts six full rows down by one, so five of them overlap.
TEST_F(RDPGFXClientContextTest, OverlappingCopiesWithinASurfaceEqualACopyThroughABuffer)
{
    // Down-right and up-left overlaps, pixels and alpha both.
    const struct {
        RDPGFXRect16 source;
        RDPGFXPoint16 to;
    } moves[] = {{{2, 2, 20, 14}, {5, 6}}, {{5, 6, 23, 18}, {2, 2}}, {{0, 3, 24, 9}, {0, 4}}};
    for (const auto& m : moves) {
        // The targets' y values, 6, 2 and 4, differ, so a failure names its move.
        SCOPED_TRACE(m.to.y);
        // Surface 0 is created again in each pass without being deleted, so creation must accept
        // an id in use.
        RDPGFXSurface* s = create(0, 24, 20, 0x21);
        paint(s, 11);
        const Bytes beforePixels = s->pixels, beforeAlpha = s->alpha;
        const uint32_t scanline = s->scanline, alphaScanline = s->alphaScanline;
        const uint32_t w = uint32_t(m.source.right - m.source.left), h = uint32_t(m.source.bottom - m.source.top);
        ASSERT_EQ(context->SurfaceToSurface({0, 0, m.source, {m.to}}), 0u);
        // The expected result is built from the saved copies, where the order of rows cannot
        // matter.
        Bytes pixels = beforePixels, alpha = beforeAlpha;
        for (uint32_t y = 0; y < h; ++y) {
            std::memcpy(pixels.data() + (m.to.y + y) * scanline + m.to.x * 4,
                        beforePixels.data() + (m.source.top + y) * scanline + m.source.left * 4, w * 4);
            std::memcpy(alpha.data() + (m.to.y + y) * alphaScanline + m.to.x,
                        beforeAlpha.data() + (m.source.top + y) * alphaScanline + m.source.left, w);
        }
        // Whole buffers are compared, so a stray write outside the destination fails as well.
        EXPECT_EQ(s->pixels, pixels);
        EXPECT_EQ(s->alpha, alpha);
        EXPECT_EQ(extents(s), (std::vector<uint32_t>{m.to.x, m.to.y, m.to.x + w, m.to.y + h}));
    }
}

TEST_F(RDPGFXClientContextTest, CacheEntriesCopyOutWhereTheyArePut)
{
    RDPGFXSurface* from = create(1, 64, 64, 0x21);
    paint(from, 21);
    RDPGFXSurface* to = create(2, 200, 100, 0x21);
    ASSERT_EQ(context->SurfaceToCache({1, 99, 25600, {8, 4, 24, 20}}), 0u);
    // The 16 x 16 rectangle counts as 1024 bytes: the alpha plane is cached with it but not
    // counted.
    EXPECT_EQ(context->cacheBytes(), 16u * 16 * 4);
    ASSERT_EQ(context->CacheToSurface({25600, 2, {{100, 50}}}), 0u);
    EXPECT_EQ(extents(to), (std::vector<uint32_t>{100, 50, 116, 66}));
    for (uint32_t y = 0; y < 16; ++y) {
        // Each range runs from the first pixel to one past the last, 16 pixels or 64 bytes of one
        // row.
        EXPECT_EQ(Bytes(to->pixelsAt(100, 50 + y), to->pixelsAt(116, 50 + y)),
                  Bytes(from->pixelsAt(8, 4 + y), from->pixelsAt(24, 4 + y)));
        EXPECT_EQ(Bytes(to->alphaAt(100, 50 + y), to->alphaAt(116, 50 + y)),
                  Bytes(from->alphaAt(8, 4 + y), from->alphaAt(24, 4 + y)));
    }
    // Slots run from 1 to the maximum; evicting an empty slot succeeds.
    EXPECT_EQ(context->SurfaceToCache({1, 0, 0, {0, 0, 4, 4}}), 1413u);
    EXPECT_EQ(context->SurfaceToCache({1, 0, 25601, {0, 0, 4, 4}}), 1413u);
    EXPECT_EQ(context->EvictCacheEntry({7}), 0u);
    EXPECT_EQ(context->EvictCacheEntry({25600}), 0u);
    EXPECT_EQ(plugin->cacheSlotData(25600), nullptr);
    EXPECT_EQ(context->cacheBytes(), 0u);
    // The slot number is valid but its entry is gone, which gives a different code from the slots
    // out of range above.
    EXPECT_EQ(context->CacheToSurface({25600, 2, {{0, 0}}}), 1359u);
}

// Each 1024 x 1024 entry takes 4 MiB, so four make 16 MiB and are accepted with smallCache set;
// after that even one more pixel is refused.
TEST_F(RDPGFXClientContextTest, TheCacheStaysWithinItsSize)
{
    plugin->settings().smallCache = 1;
    create(1, 1024, 1024);
    for (uint16_t slot = 1; slot <= 4; ++slot)
        ASSERT_EQ(context->SurfaceToCache({1, 0, slot, {0, 0, 1024, 1024}}), 0u) << slot;
    EXPECT_EQ(context->SurfaceToCache({1, 0, 5, {0, 0, 1, 1}}), 13u);
    EXPECT_EQ(plugin->cacheSlotData(5), nullptr);
    // Replacing an entry frees its share first.
    EXPECT_EQ(context->SurfaceToCache({1, 0, 4, {0, 0, 1024, 1024}}), 0u);
    // Closing the channel evicts everything through the context.
    plugin->channelClosed();
    EXPECT_EQ(context->cacheBytes(), 0u);
    EXPECT_TRUE(plugin->surfaceIds().empty());
}

TEST_F(RDPGFXClientContextTest, MappingClearsTheInvalidRegion)
{
    RDPGFXSurface* s = create(3, 32, 32);
    // The fill makes the region non-empty first; otherwise finding it empty after the mapping
    // would prove nothing.
    ASSERT_EQ(context->SolidFill({3, 9, 9, 9, 0, {{0, 0, 32, 32}}}), 0u);
    ASSERT_EQ(context->MapSurfaceToOutput({3, 0, 40, 50}), 0u);
    EXPECT_TRUE(s->outputMapped);
    EXPECT_EQ(s->outputOriginX, 40u);
    EXPECT_TRUE(region16_is_empty(&s->invalidRegion));
    EXPECT_EQ(context->MapSurfaceToOutput({4, 0, 0, 0}), 1359u);
}

TEST_F(RDPGFXClientContextTest, CommandsThatDoNotFitChangeNothing)
{
    RDPGFXSurface* s = create(0, 32, 16, 0x21);
    paint(s, 31);
    create(1, 8, 8);
    // Slot 1 gets an 8 x 8 entry for the placement case below, where y = 9 would reach row 17 of
    // 16.
    ASSERT_EQ(context->SurfaceToCache({0, 0, 1, {0, 0, 8, 8}}), 0u);
    const Bytes pixels = s->pixels, alpha = s->alpha;
    // 63 bytes, one short of the 64 that 4 x 4 pixels need.
    const Bytes data(4 * 4 * 4 - 1, 7);
    RDPGFXSurfaceCommand shortData;
    shortData.right = shortData.width = 4;
    shortData.bottom = shortData.height = 4;
    shortData.length = uint32_t(data.size());
    shortData.data = data.data();
    RDPGFXSurfaceCommand outside = shortData;
    // Columns 30 to 34 pass the width of 32. The data has its full 64 bytes here, so only the
    // rectangle is at fault.
    outside.left = 30;
    outside.right = 34;
    outside.length = 64;
    const Bytes enough(64, 7);
    outside.data = enough.data();
    // The commands run while this array is initialised, before any result is checked. Several
    // start with a rectangle or point that fits and end with one that doesn't, so they pass only
    // if the whole list is checked before the first write.
    const struct {
        const char* name;
        uint32_t result;
    } cases[] = {
        {"fill past the right edge", context->SolidFill({0, 1, 1, 1, 1, {{0, 0, 4, 4}, {30, 0, 33, 2}}})},
        {"fill with left above right", context->SolidFill({0, 1, 1, 1, 1, {{5, 0, 4, 4}}})},
        {"copy source outside", context->SurfaceToSurface({0, 0, {0, 10, 8, 17}, {{0, 0}}})},
        {"copy destination outside", context->SurfaceToSurface({0, 0, {0, 0, 8, 8}, {{0, 0}, {25, 0}}})},
        {"copy into a small surface", context->SurfaceToSurface({0, 1, {0, 0, 9, 8}, {{0, 0}}})},
        {"cache rectangle outside", context->SurfaceToCache({0, 0, 2, {0, 0, 33, 8}})},
        {"cache entry placed outside", context->CacheToSurface({1, 0, {{0, 0}, {0, 9}}})},
        {"uncompressed data short", context->SurfaceCommand(shortData)},
        {"uncompressed outside", context->SurfaceCommand(outside)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, 13u) << c.name;
    EXPECT_EQ(s->pixels, pixels);
    EXPECT_EQ(s->alpha, alpha);
    EXPECT_EQ(plugin->cacheSlotData(2), nullptr);
    // Missing surfaces.
    EXPECT_EQ(context->SolidFill({9, 1, 1, 1, 1, {}}), 1359u);
    // The point list is empty, yet the missing destination is still reported.
    EXPECT_EQ(context->SurfaceToSurface({0, 9, {0, 0, 1, 1}, {}}), 1359u);
    EXPECT_EQ(context->SurfaceToCache({9, 0, 3, {0, 0, 1, 1}}), 1359u);
    // This command is also short of data: the result 1359 instead of 13 shows that the surface is
    // looked up first.
    RDPGFXSurfaceCommand missing = shortData;
    missing.surfaceId = 9;
    EXPECT_EQ(context->SurfaceCommand(missing), 1359u);
}

} // namespace
