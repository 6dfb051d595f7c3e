#include "RDP/portability/ArrayList.h"

#include "RDP/portability/CollectionHold.h"
#include "RDP/portability/WinHandle.h"
#include "RDP/portability/WinSynch.h"

#include <cstdlib>
#include <cstring>

namespace {

// Room for one more item; false (the list unchanged) when the array cannot grow.
bool makeRoom(wArrayList* list)
{
    if (list->size < list->capacity) return true;
    const int64_t wanted = int64_t(list->capacity) * list->growthFactor;
    if (wanted > INT32_MAX) return false;
    auto* grown = static_cast<void**>(realloc(list->array, size_t(wanted) * sizeof(void*)));
    if (!grown) return false;
    memset(grown + list->capacity, 0, size_t(wanted - list->capacity) * sizeof(void*));
    list->array = grown;
    list->capacity = int32_t(wanted);
    return true;
}

void removeSlot(wArrayList* list, int32_t index)
{
    memmove(list->array + index, list->array + index + 1, size_t(list->size - index - 1) * sizeof(void*));
    list->size--;
    list->array[list->size] = nullptr;
}

// The positions [first, last) that a search with these arguments covers.
void searchRange(const wArrayList* list, int32_t start, int32_t count, int32_t* first, int32_t* last)
{
    if (start < 0) start = 0;
    if (count < 0) count = list->size;
    *first = start > list->size ? list->size : start;
    const int64_t end = int64_t(*first) + count;
    *last = end > list->size ? list->size : int32_t(end);
}

} // namespace

wArrayList* ArrayList_New(BOOL synchronized)
{
    auto* list = static_cast<wArrayList*>(calloc(1, sizeof(wArrayList)));
    if (!list) return nullptr;
    list->capacity = 32;
    list->growthFactor = 2;
    list->synchronized = synchronized;
    list->array = static_cast<void**>(calloc(size_t(list->capacity), sizeof(void*)));
    list->mutex = CreateMutexA(nullptr, FALSE, nullptr);
    if (!list->array || !list->mutex) {
        if (list->mutex) CloseHandle(list->mutex);
        free(list->array);
        free(list);
        return nullptr;
    }
    return list;
}

void ArrayList_Free(wArrayList* list)
{
    if (!list) return;
    ArrayList_Clear(list);
    CloseHandle(list->mutex);
    free(list->array);
    free(list);
}

int32_t ArrayList_Add(wArrayList* list, void* item)
{
    CollectionHold hold(list->mutex, list->synchronized);
    if (!makeRoom(list)) return -1;
    list->array[list->size++] = item;
    return list->size;
}

void ArrayList_Insert(wArrayList* list, int32_t index, void* item)
{
    CollectionHold hold(list->mutex, list->synchronized);
    if (index < 0 || index >= list->size || !makeRoom(list)) return;
    memmove(list->array + index + 1, list->array + index, size_t(list->size - index) * sizeof(void*));
    list->array[index] = item;
    list->size++;
}

void ArrayList_Remove(wArrayList* list, void* item)
{
    CollectionHold hold(list->mutex, list->synchronized);
    for (int32_t i = 0; i < list->size; i++) {
        if (list->array[i] == item) {
            removeSlot(list, i);
            return;
        }
    }
}

void ArrayList_RemoveAt(wArrayList* list, int32_t index)
{
    CollectionHold hold(list->mutex, list->synchronized);
    if (index >= 0 && index < list->size) removeSlot(list, index);
}

int32_t ArrayList_IndexOf(wArrayList* list, void* item, int32_t start, int32_t count)
{
    CollectionHold hold(list->mutex, list->synchronized);
    int32_t first, last;
    searchRange(list, start, count, &first, &last);
    for (int32_t i = first; i < last; i++) {
        if (list->array[i] == item) return i;
    }
    return -1;
}

int32_t ArrayList_LastIndexOf(wArrayList* list, void* item, int32_t start, int32_t count)
{
    CollectionHold hold(list->mutex, list->synchronized);
    int32_t first, last;
    searchRange(list, start, count, &first, &last);
    for (int32_t i = last - 1; i >= first; i--) {
        if (list->array[i] == item) return i;
    }
    return -1;
}

void ArrayList_Clear(wArrayList* list)
{
    CollectionHold hold(list->mutex, list->synchronized);
    for (int32_t i = 0; i < list->size; i++) {
        if (list->object.fnFree) list->object.fnFree(list->array[i]);
        list->array[i] = nullptr;
    }
    list->size = 0;
}

BOOL ArrayList_Contains(wArrayList* list, void* item)
{
    CollectionHold hold(list->mutex, list->synchronized);
    for (int32_t i = 0; i < list->size; i++) {
        if (list->array[i] == item) return TRUE;
    }
    return FALSE;
}

int32_t ArrayList_Capacity(wArrayList* list) { return list->capacity; }
int32_t ArrayList_Count(wArrayList* list) { return list->size; }
BOOL ArrayList_IsFixedSized(wArrayList*) { return FALSE; }
BOOL ArrayList_IsReadOnly(wArrayList*) { return FALSE; }
BOOL ArrayList_IsSynchronized(wArrayList* list) { return list->synchronized; }

void* ArrayList_GetItem(wArrayList* list, int32_t index)
{
    return index >= 0 && index < list->size ? list->array[index] : nullptr;
}

void ArrayList_SetItem(wArrayList* list, int32_t index, void* item)
{
    if (index >= 0 && index < list->size) list->array[index] = item;
}

BOOL ArrayList_Lock(wArrayList* list) { return WaitForSingleObject(list->mutex, INFINITE) == WAIT_OBJECT_0; }
BOOL ArrayList_Unlock(wArrayList* list) { return ReleaseMutex(list->mutex); }
