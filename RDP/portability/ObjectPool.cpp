#include "RDP/portability/ObjectPool.h"

#include "RDP/portability/CollectionHold.h"

#include <cstdlib>

wObjectPool* ObjectPool_New(BOOL synchronized)
{
    auto* pool = static_cast<wObjectPool*>(calloc(1, sizeof(wObjectPool)));
    if (!pool) return nullptr;
    pool->capacity = 32;
    pool->synchronized = synchronized;
    pool->array = static_cast<void**>(calloc(size_t(pool->capacity), sizeof(void*)));
    if (!pool->array || !InitializeCriticalSectionAndSpinCount(&pool->lock, 4000)) {
        free(pool->array);
        free(pool);
        return nullptr;
    }
    return pool;
}

void ObjectPool_Free(wObjectPool* pool)
{
    if (!pool) return;
    ObjectPool_Clear(pool);
    DeleteCriticalSection(&pool->lock);
    free(pool->array);
    free(pool);
}

void* ObjectPool_Take(wObjectPool* pool)
{
    CollectionHold hold(&pool->lock, pool->synchronized);
    void* object = pool->size > 0 ? pool->array[--pool->size] : nullptr;
    if (!object && pool->object.fnCreate) object = pool->object.fnCreate();
    if (object && pool->object.fnInit) pool->object.fnInit(object);
    return object;
}

void ObjectPool_Return(wObjectPool* pool, void* object)
{
    CollectionHold hold(&pool->lock, pool->synchronized);
    if (pool->size + 1 >= pool->capacity) {
        auto* grown = static_cast<void**>(realloc(pool->array, size_t(pool->capacity) * 2 * sizeof(void*)));
        if (!grown) {
            // No room to keep it idle: it leaves the pool as Clear would let it.
            if (pool->object.fnUninit) pool->object.fnUninit(object);
            if (pool->object.fnFree) pool->object.fnFree(object);
            return;
        }
        pool->array = grown;
        pool->capacity *= 2;
    }
    pool->array[pool->size++] = object;
    if (pool->object.fnUninit) pool->object.fnUninit(object);
}

void ObjectPool_Clear(wObjectPool* pool)
{
    CollectionHold hold(&pool->lock, pool->synchronized);
    while (pool->size > 0) {
        void* object = pool->array[--pool->size];
        if (pool->object.fnFree) pool->object.fnFree(object);
    }
}
