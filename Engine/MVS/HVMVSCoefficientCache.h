#pragma once
// The MVS decoder's ring of 65,000 coefficient sets: partial updates store each refinement in
// the next slot (slot 0 is skipped when the ring wraps), and both kinds of update restore a set
// by its index, the one after the last restored by default.

#include <cstdint>
#include <memory>

// One stored coefficient set (99 bytes), zigzag order, DC first.
struct HVMVSCacheEntry {
    int8_t luma[64];
    int8_t cr[15];
    int8_t cb[20];
};
static_assert(sizeof(HVMVSCacheEntry) == 99);

class HVMVSCoefficientCache {
public:
    static constexpr int32_t kSlots = 65000;

    HVMVSCoefficientCache();

    // Whether the index lies in the ring and not beyond the sets stored so far.
    bool holds(int64_t index) const { return index <= kSlots - 1 && index <= entryCount_ && index >= 0; }
    const HVMVSCacheEntry& entry(int64_t slot) const { return entries_[slot]; }
    // Into the next slot.
    void store(const HVMVSCacheEntry& entry);
    int32_t entryCount() const { return entryCount_; }
    int32_t writePosition() const { return writePosition_; }

    int32_t lastIndex() const { return lastIndex_; }
    void setLastIndex(int32_t index) { lastIndex_ = index; }

private:
    std::unique_ptr<HVMVSCacheEntry[]> entries_;
    int32_t lastIndex_ = 0;
    int32_t writePosition_ = 0;
    int32_t entryCount_ = 0;
};
