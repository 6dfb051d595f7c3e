/*
 * Allocates the ring zeroed and advances before each store, so slot 0 keeps its zeros.
 */
#include "Engine/MVS/HVMVSCoefficientCache.h"

HVMVSCoefficientCache::HVMVSCoefficientCache() : entries_(std::make_unique<HVMVSCacheEntry[]>(kSlots)) {}

void HVMVSCoefficientCache::store(const HVMVSCacheEntry& entry)
{
    ++entryCount_;
    writePosition_ = writePosition_ >= kSlots - 1 ? 1 : writePosition_ + 1;
    entries_[writePosition_] = entry;
}
