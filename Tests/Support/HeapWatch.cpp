#include "Tests/Support/HeapWatch.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <mutex>

// The sanitizers' interface, declared weak: in a build without one these are null and the heap's
// own figure is read instead (and no sanitizer header needs to exist).
extern "C" {
__attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                                    void (*)(const volatile void*));
__attribute__((weak)) size_t __sanitizer_get_allocated_size(const volatile void*);
__attribute__((weak)) size_t __sanitizer_get_current_allocated_bytes();
}

namespace halvane::test {

namespace {

std::atomic<int64_t> heapWatchInUse{0};
std::atomic<int64_t> heapWatchPeak{0};

void heapWatchAllocated(const volatile void*, size_t size)
{
    const int64_t now = heapWatchInUse.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed) +
                        static_cast<int64_t>(size);
    int64_t peak = heapWatchPeak.load(std::memory_order_relaxed);
    while (now > peak && !heapWatchPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void heapWatchFreed(const volatile void* pointer)
{
    // The hook runs before the block is released, so its size can still be read.
    if (pointer)
        heapWatchInUse.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(pointer)),
                                 std::memory_order_relaxed);
}

// Whether the hooks count: installed once, at the first watch, for the rest of the program.
bool heapWatchHooked()
{
    static const bool hooked = [] {
        if (!__sanitizer_install_malloc_and_free_hooks || !__sanitizer_get_allocated_size ||
            !__sanitizer_get_current_allocated_bytes)
            return false;
        return __sanitizer_install_malloc_and_free_hooks(heapWatchAllocated, heapWatchFreed) != 0;
    }();
    return hooked;
}

size_t heapFigure()
{
    return __sanitizer_get_current_allocated_bytes ? __sanitizer_get_current_allocated_bytes()
                                                   : mallinfo2().uordblks;
}

} // namespace

HeapWatch::HeapWatch() : start_(inUse()), sampledPeak_(start_)
{
    // The hooks count from their installation: their figure is set right at the start and
    // moves with every block from then on.
    if (heapWatchHooked()) {
        heapWatchInUse = static_cast<int64_t>(start_);
        heapWatchPeak = static_cast<int64_t>(start_);
    }
}

size_t HeapWatch::inUse()
{
    return heapFigure();
}

void HeapWatch::sample()
{
    if (!heapWatchHooked()) sampledPeak_ = std::max(sampledPeak_, heapFigure());
}

size_t HeapWatch::peak()
{
    sample();
    return heapWatchHooked() ? static_cast<size_t>(std::max<int64_t>(heapWatchPeak, 0)) : sampledPeak_;
}

int64_t HeapWatch::peakGrowth()
{
    return static_cast<int64_t>(peak()) - static_cast<int64_t>(start_);
}

int64_t HeapWatch::growth() const
{
    return static_cast<int64_t>(inUse()) - static_cast<int64_t>(start_);
}

} // namespace halvane::test
