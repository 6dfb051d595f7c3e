#include "RDP/portability/Queue.h"

#include "RDP/portability/CollectionHold.h"
#include "RDP/portability/WinHandle.h"
#include "RDP/portability/WinSynch.h"

#include <cstdlib>
#include <cstring>

namespace {

// Grows a full ring by the growth factor. The items that had wrapped round to the array's start
// (before the tail) are copied behind the old end, so the ring stays in order.
bool grow(wQueue* queue)
{
    const int64_t wanted = int64_t(queue->capacity) * queue->growthFactor;
    if (wanted > INT32_MAX) return false;
    auto* grown = static_cast<void**>(realloc(queue->array, size_t(wanted) * sizeof(void*)));
    if (!grown) return false;
    const int32_t old = queue->capacity;
    memset(grown + old, 0, size_t(wanted - old) * sizeof(void*));
    queue->array = grown;
    queue->capacity = int32_t(wanted);
    if (queue->tail <= queue->head) {
        memcpy(grown + old, grown, size_t(queue->tail) * sizeof(void*));
        memset(grown, 0, size_t(queue->tail) * sizeof(void*));
        queue->tail += old;
    }
    return true;
}

} // namespace

wQueue* Queue_New(BOOL synchronized, int32_t capacity, int32_t growthFactor)
{
    auto* queue = static_cast<wQueue*>(calloc(1, sizeof(wQueue)));
    if (!queue) return nullptr;
    queue->capacity = capacity > 0 ? capacity : 32;
    queue->growthFactor = growthFactor > 0 ? (growthFactor < 2 ? 2 : growthFactor) : 2;
    queue->synchronized = synchronized;
    queue->array = static_cast<void**>(calloc(size_t(queue->capacity), sizeof(void*)));
    queue->mutex = CreateMutexA(nullptr, FALSE, nullptr);
    queue->event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!queue->array || !queue->mutex || !queue->event) {
        if (queue->mutex) CloseHandle(queue->mutex);
        if (queue->event) CloseHandle(queue->event);
        free(queue->array);
        free(queue);
        return nullptr;
    }
    return queue;
}

void Queue_Free(wQueue* queue)
{
    if (!queue) return;
    Queue_Clear(queue);
    CloseHandle(queue->event);
    CloseHandle(queue->mutex);
    free(queue->array);
    free(queue);
}

BOOL Queue_Enqueue(wQueue* queue, void* item)
{
    CollectionHold hold(queue->mutex, queue->synchronized);
    if (queue->size == queue->capacity && !grow(queue)) return FALSE;
    queue->array[queue->tail] = item;
    queue->tail = (queue->tail + 1) % queue->capacity;
    // The event changes only when the queue turns empty or non-empty, under the queue's lock.
    if (queue->size++ == 0) SetEvent(queue->event);
    return TRUE;
}

void* Queue_Dequeue(wQueue* queue)
{
    CollectionHold hold(queue->mutex, queue->synchronized);
    if (queue->size == 0) return nullptr; // the event is already reset
    void* item = queue->array[queue->head];
    queue->array[queue->head] = nullptr;
    queue->head = (queue->head + 1) % queue->capacity;
    if (--queue->size == 0) ResetEvent(queue->event);
    return item;
}

void* Queue_Peek(wQueue* queue)
{
    CollectionHold hold(queue->mutex, queue->synchronized);
    return queue->size > 0 ? queue->array[queue->head] : nullptr;
}

BOOL Queue_Contains(wQueue* queue, void* item)
{
    CollectionHold hold(queue->mutex, queue->synchronized);
    for (int32_t i = 0; i < queue->size; i++) {
        if (queue->array[(queue->head + i) % queue->capacity] == item) return TRUE;
    }
    return FALSE;
}

void Queue_Clear(wQueue* queue)
{
    CollectionHold hold(queue->mutex, queue->synchronized);
    for (int32_t i = 0; i < queue->size; i++) {
        void*& slot = queue->array[(queue->head + i) % queue->capacity];
        if (queue->object.fnFree) queue->object.fnFree(slot);
        slot = nullptr;
    }
    queue->head = queue->tail = queue->size = 0;
    ResetEvent(queue->event);
}

int32_t Queue_Count(wQueue* queue) { return queue->size; }
BOOL Queue_IsSynchronized(wQueue* queue) { return queue->synchronized; }
HANDLE Queue_SyncRoot(wQueue* queue) { return queue->mutex; }
HANDLE Queue_Event(wQueue* queue) { return queue->event; }
