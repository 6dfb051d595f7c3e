/*
 * Maps the Windows heap and aligned-memory calls onto malloc, calloc, realloc and posix_memalign.
 * The heap handle is ignored and no size is stored with a block, so the aligned functions ask
 * malloc_usable_size when they need one.
 */
#include "RDP/portability/WinHeap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

// The and clears the lowest set bit: 16 & 15 is 0, 24 & 23 is 16. Zero needs its own test.
bool powerOfTwo(size_t value) { return value && !(value & (value - 1)); }

// The C allocator's own alignment: realloc keeps this much.
constexpr size_t kNaturalAlignment = alignof(std::max_align_t);

} // namespace

HANDLE GetProcessHeap() { return nullptr; }

LPVOID HeapAlloc(HANDLE, DWORD flags, SIZE_T size)
{
    // A request for 0 bytes becomes 1, because malloc(0) may return null and would look like a
    // failure.
    return (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, size ? size : 1) : std::malloc(size ? size : 1);
}

LPVOID HeapReAlloc(HANDLE, DWORD, LPVOID memory, SIZE_T size) { return std::realloc(memory, size ? size : 1); }

BOOL HeapFree(HANDLE, DWORD, LPVOID memory)
{
    std::free(memory);
    return TRUE;
}

void* _aligned_malloc(size_t size, size_t alignment)
{
    if (!powerOfTwo(alignment)) return nullptr;
    void* memory = nullptr;
    // posix_memalign takes powers of two that are multiples of a pointer's size, so smaller
    // alignments are raised; 2 becomes 8 with 8-byte pointers.
    if (posix_memalign(&memory, std::max(alignment, sizeof(void*)), size ? size : 1) != 0) return nullptr;
    return memory;
}

void* _aligned_offset_malloc(size_t size, size_t alignment, size_t offset)
{
    if (!powerOfTwo(alignment) || offset >= size) return nullptr;
    return _aligned_malloc(size, std::max<size_t>(alignment, 8));
}

void* _aligned_realloc(void* memory, size_t size, size_t alignment)
{
    if (!powerOfTwo(alignment)) return nullptr;
    if (!memory) return _aligned_malloc(size, alignment);
    if (alignment <= kNaturalAlignment) return std::realloc(memory, size ? size : 1);
    void* grown = _aligned_malloc(size, alignment);
    // The old block is untouched and still the caller's.
    if (!grown) return nullptr;
    // The size first asked for is not known here, so the old block's usable size bounds the copy
    // when growing, and the new size when shrinking.
    std::memcpy(grown, memory, std::min(size, malloc_usable_size(memory)));
    std::free(memory);
    return grown;
}

void _aligned_free(void* memory) { std::free(memory); }

size_t _aligned_msize(void* memory, size_t, size_t) { return memory ? malloc_usable_size(memory) : 0; }

void* _aligned_recalloc(void*, size_t, size_t, size_t) { return nullptr; }
void* _aligned_offset_realloc(void*, size_t, size_t, size_t) { return nullptr; }
void* _aligned_offset_recalloc(void*, size_t, size_t, size_t, size_t) { return nullptr; }
