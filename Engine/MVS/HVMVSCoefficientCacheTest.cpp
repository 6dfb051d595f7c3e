// The ring of coefficient sets: where each refinement goes and which indexes name a set.

#include "Engine/MVS/HVMVSCoefficientCache.h"

#include <gtest/gtest.h>

namespace {

TEST(HVMVSCoefficientCache, StoresFromSlotOneAndWrapsPastSlotZero)
{
    auto cache = std::make_unique<HVMVSCoefficientCache>();
    EXPECT_TRUE(cache->holds(0));
    EXPECT_FALSE(cache->holds(1));
    EXPECT_FALSE(cache->holds(-1));
    HVMVSCacheEntry entry{};
    for (int32_t i = 1; i <= HVMVSCoefficientCache::kSlots; ++i) {
        entry.luma[0] = int8_t(i);
        cache->store(entry);
    }
    // 64,999 sets fill slots 1 to 64,999; the 65,000th goes to slot 1 again.
    EXPECT_EQ(cache->entryCount(), HVMVSCoefficientCache::kSlots);
    EXPECT_EQ(cache->writePosition(), 1);
    EXPECT_EQ(cache->entry(1).luma[0], int8_t(HVMVSCoefficientCache::kSlots));
    EXPECT_EQ(cache->entry(2).luma[0], int8_t(2));
    EXPECT_TRUE(cache->holds(HVMVSCoefficientCache::kSlots - 1));
    EXPECT_FALSE(cache->holds(HVMVSCoefficientCache::kSlots));
    cache->setLastIndex(17);
    EXPECT_EQ(cache->lastIndex(), 17);
}

} // namespace
