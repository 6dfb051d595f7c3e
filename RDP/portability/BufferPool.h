#pragma once
// Recycled memory buffers. A fixed-size pool keeps a stack of idle buffers of one size; a
// variable-size pool keeps an idle list and an in-use list of (recorded size, buffer) pairs, and
// Take reuses the first idle buffer large enough, else grows the largest idle one. A
// synchronised pool holds its critical section around each call.

#include "RDP/portability/WinCriticalSection.h"
#include "RDP/portability/WinTypes.h"

struct wBufferPoolItem {
    int32_t size;
    void* buffer;
};

struct wBufferPool {
    int32_t fixedSize; // 0: variable-size buffers
    DWORD alignment;   // 0: plain allocation
    BOOL synchronized;
    CRITICAL_SECTION lock;

    int32_t size; // fixed-size pools: the idle stack
    int32_t capacity;
    void** array;

    int32_t aSize; // variable-size pools: idle list
    int32_t aCapacity;
    wBufferPoolItem* aArray;
    int32_t uSize; // and in-use list
    int32_t uCapacity;
    wBufferPoolItem* uArray;
};

// A negative fixed size counts as 0. Null when out of memory.
wBufferPool* BufferPool_New(BOOL synchronized, int32_t fixedSize, DWORD alignment);
void BufferPool_Free(wBufferPool* pool); // null is ignored

void* BufferPool_Take(wBufferPool* pool, int32_t size); // null when out of memory (or 0 bytes wanted)
BOOL BufferPool_Return(wBufferPool* pool, void* buffer);
// Fixed-size pools: the idle buffers; variable-size pools: the buffers in use.
int32_t BufferPool_GetPoolSize(wBufferPool* pool);
// The fixed size, or the recorded size of an in-use buffer; -1 when it is not in use.
int32_t BufferPool_GetBufferSize(wBufferPool* pool, void* buffer);
// Frees the idle buffers, and for a variable-size pool the in-use ones as well.
void BufferPool_Clear(wBufferPool* pool);
