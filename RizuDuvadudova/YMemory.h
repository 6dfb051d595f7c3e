#pragma once
// The library's allocation entry points; every object's storage comes from here.

#include <cstddef>

void* YMalloc(size_t size);
void* YCalloc(size_t size);
void* YRealloc(void* pointer, size_t size);
void YFree(void* pointer);
void YFreeIfNotNull(void* pointer);
void YZeroMemory(void* buffer, size_t length);

// Called with the size of every YMalloc, YCalloc and YRealloc while set (null: none). Tests
// count allocations with it; it must not allocate through these functions itself.
using YAllocationHook = void (*)(size_t size);
void YSetAllocationHook(YAllocationHook hook);
