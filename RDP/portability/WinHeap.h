#pragma once
// Heap and aligned memory. There is one heap, the C allocator: every pointer given out here is
// released with free() (HeapFree and _aligned_free are that).

#include "RDP/portability/WinTypes.h"

inline constexpr DWORD HEAP_ZERO_MEMORY = 0x8;

HANDLE GetProcessHeap(); // null: the C allocator has no handle
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T size);
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID memory, SIZE_T size);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID memory);

// Memory aligned to a power-of-two alignment; null for any other alignment.
void* _aligned_malloc(size_t size, size_t alignment);
// Aligned to the larger of alignment and 8 (the offset is not applied); null for an alignment
// that is no power of two or an offset not below the size.
void* _aligned_offset_malloc(size_t size, size_t alignment, size_t offset);
// Keeps the contents and the alignment.
void* _aligned_realloc(void* memory, size_t size, size_t alignment);
void _aligned_free(void* memory);
// The usable size of an aligned allocation.
size_t _aligned_msize(void* memory, size_t alignment, size_t offset);
// Not offered: null.
void* _aligned_recalloc(void* memory, size_t count, size_t size, size_t alignment);
void* _aligned_offset_realloc(void* memory, size_t size, size_t alignment, size_t offset);
void* _aligned_offset_recalloc(void* memory, size_t count, size_t size, size_t alignment, size_t offset);
