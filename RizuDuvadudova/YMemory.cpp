/*
 * Wraps the C heap functions, reporting each requested size to an optional process-wide hook
 * before allocating, so failed requests are reported too.
 */
#include "RizuDuvadudova/YMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<YAllocationHook> allocationHook{nullptr};

inline void noteAllocation(size_t size)
{
    // One load into a local keeps a concurrent reset to null from falling between the test and the
    // call.
    if (YAllocationHook hook = allocationHook.load(std::memory_order_relaxed)) hook(size);
}

} // namespace

void YSetAllocationHook(YAllocationHook hook) { allocationHook.store(hook, std::memory_order_relaxed); }

void* YMalloc(size_t size)
{
    noteAllocation(size);
    return std::malloc(size);
}
void* YCalloc(size_t size)
{
    noteAllocation(size);
    return std::calloc(1, size);
}
void* YRealloc(void* pointer, size_t size)
{
    // Reports the full new size, not the growth.
    noteAllocation(size);
    return std::realloc(pointer, size);
}
void YFree(void* pointer) { std::free(pointer); }
void YFreeIfNotNull(void* pointer)
{
    if (pointer) std::free(pointer);
}
void YZeroMemory(void* buffer, size_t length)
{
    if (length) std::memset(buffer, 0, length);
}
