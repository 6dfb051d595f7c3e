#pragma once
// A stack of idle objects for reuse. Take pops one (or makes one with fnCreate), then calls
// fnInit on it; Return pushes it back and calls fnUninit; Clear and Free pass idle objects to
// fnFree. A synchronised pool holds its critical section around each call, callbacks included.

#include "RDP/portability/CollectionItem.h"
#include "RDP/portability/WinCriticalSection.h"
#include "RDP/portability/WinTypes.h"

struct wObjectPool {
    int32_t size;
    int32_t capacity;
    void** array;
    CRITICAL_SECTION lock;
    wItemFunctions object; // fnCreate, fnInit, fnUninit and fnFree are used
    BOOL synchronized;
};

wObjectPool* ObjectPool_New(BOOL synchronized); // capacity 32; null when out of memory
void ObjectPool_Free(wObjectPool* pool);         // null is ignored

void* ObjectPool_Take(wObjectPool* pool); // null when none is idle and fnCreate is unset or fails
void ObjectPool_Return(wObjectPool* pool, void* object);
void ObjectPool_Clear(wObjectPool* pool);
