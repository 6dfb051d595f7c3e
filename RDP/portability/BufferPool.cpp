#include "RDP/portability/BufferPool.h"

#include "RDP/portability/CollectionHold.h"
#include "RDP/portability/WinHeap.h"

#include <cstdlib>
#include <cstring>

namespace {

void* allocate(const wBufferPool* pool, size_t size)
{
    return pool->alignment ? _aligned_malloc(size, pool->alignment) : malloc(size);
}

void* reallocate(const wBufferPool* pool, void* buffer, size_t size)
{
    return pool->alignment ? _aligned_realloc(buffer, size, pool->alignment) : realloc(buffer, size);
}

void release(const wBufferPool* pool, void* buffer)
{
    if (pool->alignment) {
        _aligned_free(buffer);
    } else {
        free(buffer);
    }
}

// Doubles the array when `count` more would fill it; false when it cannot grow.
template <class T> bool roomFor(T** array, int32_t* capacity, int32_t count)
{
    if (count + 1 < *capacity) return true;
    auto* grown = static_cast<T*>(realloc(*array, size_t(*capacity) * 2 * sizeof(T)));
    if (!grown) return false;
    *array = grown;
    *capacity *= 2;
    return true;
}

void removeAt(wBufferPoolItem* items, int32_t* count, int32_t index)
{
    memmove(items + index, items + index + 1, size_t(*count - index - 1) * sizeof(wBufferPoolItem));
    (*count)--;
}

int32_t inUseIndex(const wBufferPool* pool, void* buffer)
{
    for (int32_t i = 0; i < pool->uSize; i++) {
        if (pool->uArray[i].buffer == buffer) return i;
    }
    return -1;
}

// The idle entry to hand out: the first large enough, else the largest (first of equals); -1
// when none is idle.
int32_t chooseIdle(const wBufferPool* pool, int32_t size)
{
    int32_t largest = -1;
    for (int32_t i = 0; i < pool->aSize; i++) {
        if (pool->aArray[i].size >= size) return i;
        if (largest < 0 || pool->aArray[i].size > pool->aArray[largest].size) largest = i;
    }
    return largest;
}

void* takeVariable(wBufferPool* pool, int32_t size)
{
    const int32_t index = chooseIdle(pool, size);
    void* buffer;
    if (index < 0) {
        if (size == 0) return nullptr;
        buffer = allocate(pool, size_t(size));
        if (!buffer) return nullptr;
    } else {
        buffer = pool->aArray[index].buffer;
        if (pool->aArray[index].size < size) {
            buffer = reallocate(pool, buffer, size_t(size));
            if (!buffer) return nullptr;
        }
        removeAt(pool->aArray, &pool->aSize, index);
    }
    if (!roomFor(&pool->uArray, &pool->uCapacity, pool->uSize)) {
        release(pool, buffer);
        return nullptr;
    }
    pool->uArray[pool->uSize++] = {size, buffer};
    return buffer;
}

BOOL returnVariable(wBufferPool* pool, void* buffer)
{
    const int32_t index = inUseIndex(pool, buffer);
    if (index < 0) return TRUE;
    const int32_t size = pool->uArray[index].size;
    removeAt(pool->uArray, &pool->uSize, index);
    if (size == 0) {
        // A buffer taken for 0 bytes has no size to be found by again: released, not leaked.
        release(pool, buffer);
        return TRUE;
    }
    if (!roomFor(&pool->aArray, &pool->aCapacity, pool->aSize)) {
        // Neither in use nor idle any more: released, so it is not lost.
        release(pool, buffer);
        return FALSE;
    }
    pool->aArray[pool->aSize++] = {size, buffer};
    return TRUE;
}

void* takeFixed(wBufferPool* pool)
{
    void* buffer = pool->size > 0 ? pool->array[--pool->size] : nullptr;
    return buffer ? buffer : allocate(pool, size_t(pool->fixedSize));
}

BOOL returnFixed(wBufferPool* pool, void* buffer)
{
    if (!roomFor(&pool->array, &pool->capacity, pool->size)) {
        release(pool, buffer);
        return FALSE;
    }
    pool->array[pool->size++] = buffer;
    return TRUE;
}

} // namespace

wBufferPool* BufferPool_New(BOOL synchronized, int32_t fixedSize, DWORD alignment)
{
    auto* pool = static_cast<wBufferPool*>(calloc(1, sizeof(wBufferPool)));
    if (!pool) return nullptr;
    pool->fixedSize = fixedSize < 0 ? 0 : fixedSize;
    pool->alignment = alignment;
    pool->synchronized = synchronized;
    bool ok;
    if (pool->fixedSize) {
        pool->capacity = 32;
        pool->array = static_cast<void**>(calloc(32, sizeof(void*)));
        ok = pool->array != nullptr;
    } else {
        pool->aCapacity = pool->uCapacity = 32;
        pool->aArray = static_cast<wBufferPoolItem*>(calloc(32, sizeof(wBufferPoolItem)));
        pool->uArray = static_cast<wBufferPoolItem*>(calloc(32, sizeof(wBufferPoolItem)));
        ok = pool->aArray && pool->uArray;
    }
    if (!ok || !InitializeCriticalSectionAndSpinCount(&pool->lock, 4000)) {
        free(pool->array);
        free(pool->aArray);
        free(pool->uArray);
        free(pool);
        return nullptr;
    }
    return pool;
}

void BufferPool_Free(wBufferPool* pool)
{
    if (!pool) return;
    BufferPool_Clear(pool);
    DeleteCriticalSection(&pool->lock);
    free(pool->array);
    free(pool->aArray);
    free(pool->uArray);
    free(pool);
}

void* BufferPool_Take(wBufferPool* pool, int32_t size)
{
    CollectionHold hold(&pool->lock, pool->synchronized);
    return pool->fixedSize ? takeFixed(pool) : takeVariable(pool, size < 0 ? 0 : size);
}

BOOL BufferPool_Return(wBufferPool* pool, void* buffer)
{
    CollectionHold hold(&pool->lock, pool->synchronized);
    return pool->fixedSize ? returnFixed(pool, buffer) : returnVariable(pool, buffer);
}

int32_t BufferPool_GetPoolSize(wBufferPool* pool)
{
    CollectionHold hold(&pool->lock, pool->synchronized);
    return pool->fixedSize ? pool->size : pool->uSize;
}

int32_t BufferPool_GetBufferSize(wBufferPool* pool, void* buffer)
{
    CollectionHold hold(&pool->lock, pool->synchronized);
    if (pool->fixedSize) return pool->fixedSize;
    const int32_t index = inUseIndex(pool, buffer);
    return index < 0 ? -1 : pool->uArray[index].size;
}

void BufferPool_Clear(wBufferPool* pool)
{
    CollectionHold hold(&pool->lock, pool->synchronized);
    while (pool->size > 0) release(pool, pool->array[--pool->size]);
    while (pool->aSize > 0) release(pool, pool->aArray[--pool->aSize].buffer);
    while (pool->uSize > 0) release(pool, pool->uArray[--pool->uSize].buffer);
}
