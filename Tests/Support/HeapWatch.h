#pragma once
// The heap a test's work takes: the bytes allocated and not yet freed, and the most of them at
// any moment since the watch began. Under a sanitizer every allocation and release of every
// thread is counted as it happens (the sanitizer's allocation hooks); elsewhere the heap's own
// figure is read at each sample(), so a peak between two samples may be missed there.

#include <cstddef>
#include <cstdint>

namespace halvane::test {

class HeapWatch {
public:
    // From now on: the peak starts at the bytes in use now.
    HeapWatch();
    // The bytes the heap holds now.
    static size_t inUse();
    // Reads the heap's figure where no hooks count (a no-op under a sanitizer).
    void sample();
    // The most bytes in use since the watch began, and that figure less the bytes at its start.
    size_t peak();
    int64_t peakGrowth();
    // The bytes in use now less those at the start.
    int64_t growth() const;

private:
    size_t start_ = 0;
    size_t sampledPeak_ = 0;
};

} // namespace halvane::test
