#pragma once
// A first-in first-out ring of untyped items that grows when full. Its manual-reset event is
// signalled exactly while the queue holds items, so other threads can wait for work on it; it is
// set and reset only as the queue turns non-empty and empty (nobody else sets it). A
// synchronised queue takes its (non-recursive) mutex around every operation except the "no lock"
// ones.

#include "RDP/portability/CollectionItem.h"
#include "RDP/portability/WinTypes.h"

struct wQueue {
    int32_t capacity;
    int32_t growthFactor;
    BOOL synchronized;
    int32_t head;
    int32_t tail;
    int32_t size;
    void** array;
    HANDLE mutex;
    HANDLE event;
    wItemFunctions object; // fnFree is called by Queue_Clear
};

// A capacity or growth factor that is not positive keeps the default (32, 2); a growth factor
// below 2 counts as 2. Null when out of memory.
wQueue* Queue_New(BOOL synchronized, int32_t capacity, int32_t growthFactor);
void Queue_Free(wQueue* queue);

// False (nothing queued) only when a full queue cannot grow.
BOOL Queue_Enqueue(wQueue* queue, void* item);
void* Queue_Dequeue(wQueue* queue); // null when empty
void* Queue_Peek(wQueue* queue);
BOOL Queue_Contains(wQueue* queue, void* item);
void Queue_Clear(wQueue* queue);

// No lock.
int32_t Queue_Count(wQueue* queue);
BOOL Queue_IsSynchronized(wQueue* queue);
HANDLE Queue_SyncRoot(wQueue* queue);
HANDLE Queue_Event(wQueue* queue);
