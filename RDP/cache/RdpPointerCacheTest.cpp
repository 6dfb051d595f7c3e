// The pointer handlers through the cache to a recording set of pointer callbacks: system pointers,
// colour and new pointers kept and shown, cached pointers, and indexes and masks out of range.

#include "RDP/cache/RdpPointerCache.h"

#include "RDP/cache/MRDPPointerCallbacks.h"
#include "RDP/cache/RdpCacheTestSupport.h"
#include "RDP/cache/RdpPointerShape.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::CacheTest;

class RecordingPointerCallbacks : public YObject, public MRDPPointerCallbacks {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void pointerSet(const rdpPointerShape* shape) override
    {
        calls.push_back("set " + std::to_string(shape->width) + "x" + std::to_string(shape->height) + " " +
                        std::to_string(shape->xorBpp) + " " + std::to_string(shape->lengthXorMask) + "/" +
                        std::to_string(shape->lengthAndMask));
        shown = shape;
    }
    void pointerSetNull() override { calls.push_back("null"); }
    void pointerSetDefault() override { calls.push_back("default"); }
    std::vector<std::string> calls;
    const rdpPointerShape* shown = nullptr;
};
const YClassName RecordingPointerCallbacks::kClassName = "RecordingPointerCallbacks";

class RdpPointerCacheTest : public CacheTest {
protected:
    void SetUp() override
    {
        CacheTest::SetUp();
        callbacks = YMake<RecordingPointerCallbacks>();
        context->graphics->pointerCallbacks = callbacks.get();
        pointer_cache_register_callbacks(update);
        cache = cacheSet->pointerCache.get();
    }
    // A 32 × 32 pointer whose masks are exactly as long as its rows need.
    static rdpPointerColor colour(uint32_t index, uint32_t bpp)
    {
        rdpPointerColor c{};
        c.cacheIndex = index;
        c.width = c.height = 32;
        c.xorMaskData.assign(size_t(32) * 32 * bpp / 8, 0x11);
        c.andMaskData.assign(size_t(4) * 32, 0xFF);
        c.lengthXorMask = uint32_t(c.xorMaskData.size());
        c.lengthAndMask = uint32_t(c.andMaskData.size());
        return c;
    }
    YSmartPtr<RecordingPointerCallbacks> callbacks;
    rdpPointerCache* cache = nullptr;
};

TEST_F(RdpPointerCacheTest, SystemPointersHideShowTheDefaultOrAreLogged)
{
    LogCapture logs;
    for (uint32_t type : {0u, 0x7F00u, 5u}) {
        update->pointer.systemPointerType = type;
        update->pointer.systemHandler(context, update->pointer);
    }
    EXPECT_EQ(callbacks->calls, (std::vector<std::string>{"null", "default"}));
    EXPECT_TRUE(logs.contains("pointer", 3, "Unknown system pointer type (0x00000005)\n"));
}

TEST_F(RdpPointerCacheTest, ColourAndNewPointersAreKeptAndShownAndCachedOnesShownAgain)
{
    EXPECT_EQ(cache->slotCount, settings->pointerCacheEntries);
    update->pointer.colorPointer = colour(2, 24);
    update->pointer.colorHandler(context, update->pointer);
    update->pointer.newPointer.xorBpp = 32;
    update->pointer.newPointer.colorPointer = colour(3, 32);
    update->pointer.newHandler(context, update->pointer);
    EXPECT_EQ(callbacks->calls, (std::vector<std::string>{"set 32x32 24 3072/128", "set 32x32 32 4096/128"}));
    EXPECT_EQ(cache->lookup(3), callbacks->shown);
    EXPECT_EQ(cache->lookup(3)->xorMaskData[0], 0x11);
    callbacks->calls.clear();
    update->pointer.cacheIndex = 2;
    update->pointer.cachedHandler(context, update->pointer);
    update->pointer.cacheIndex = 4;
    update->pointer.cachedHandler(context, update->pointer);
    EXPECT_EQ(callbacks->calls, (std::vector<std::string>{"set 32x32 24 3072/128"}));
    update->pointer.positionHandler(context, update->pointer);
}

TEST_F(RdpPointerCacheTest, APointerAtTheSlotCountIsShownButNotKept)
{
    LogCapture logs;
    update->pointer.colorPointer = colour(cache->slotCount, 24);
    update->pointer.colorHandler(context, update->pointer);
    EXPECT_EQ(callbacks->calls.size(), 1u);
    EXPECT_TRUE(logs.contains("pointer", 3, "invalid pointer index:" + std::to_string(cache->slotCount) + "\n"));
    update->pointer.cacheIndex = cache->slotCount;
    update->pointer.cachedHandler(context, update->pointer);
    EXPECT_EQ(callbacks->calls.size(), 1u);
}

TEST_F(RdpPointerCacheTest, APointerWhoseMasksAreShorterThanItsRowsIsDropped)
{
    LogCapture logs;
    rdpPointerColor shortXor = colour(1, 24);
    shortXor.xorMaskData.resize(3071);
    rdpPointerColor shortAnd = colour(1, 24);
    shortAnd.andMaskData.resize(127);
    rdpPointerColor noAnd = colour(1, 24);
    noAnd.andMaskData.clear();
    for (const rdpPointerColor& c : {shortXor, shortAnd, noAnd}) {
        update->pointer.colorPointer = c;
        update->pointer.colorHandler(context, update->pointer);
    }
    EXPECT_TRUE(callbacks->calls.empty());
    EXPECT_EQ(cache->lookup(1), nullptr);
    EXPECT_TRUE(logs.contains("pointer", 3, "pointer 32x32 at 24 bpp dropped"));
    // Rows of an odd width are padded to two bytes.
    rdpPointerColor odd = colour(1, 24);
    odd.width = odd.height = 3;
    odd.xorMaskData.assign(10 * 3, 0);
    odd.andMaskData.assign(2 * 3, 0);
    update->pointer.colorPointer = odd;
    update->pointer.colorHandler(context, update->pointer);
    EXPECT_EQ(callbacks->calls, (std::vector<std::string>{"set 3x3 24 30/6"}));
}

} // namespace
