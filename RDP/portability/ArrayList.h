#pragma once
// A growable array of untyped items (the caller owns them unless fnFree is set). Every function
// that reads or changes the items takes the list's mutex when the list is synchronised; the
// mutex is not recursive, so a caller holding it through ArrayList_Lock uses only the functions
// marked "no lock".

#include "RDP/portability/CollectionItem.h"
#include "RDP/portability/WinTypes.h"

struct wArrayList {
    int32_t capacity;
    int32_t growthFactor;
    BOOL synchronized;
    int32_t size;
    void** array;
    HANDLE mutex;
    wItemFunctions object; // fnFree is called by ArrayList_Clear
};

wArrayList* ArrayList_New(BOOL synchronized); // capacity 32, growth factor 2; null when out of memory
void ArrayList_Free(wArrayList* list);

int32_t ArrayList_Add(wArrayList* list, void* item); // the new size
// Only for 0 <= index < size; other indexes change nothing.
void ArrayList_Insert(wArrayList* list, int32_t index, void* item);
void ArrayList_Remove(wArrayList* list, void* item); // the first slot holding it (by identity)
void ArrayList_RemoveAt(wArrayList* list, int32_t index);
// A negative count means size, a negative start 0; -1 when absent.
int32_t ArrayList_IndexOf(wArrayList* list, void* item, int32_t start, int32_t count);
int32_t ArrayList_LastIndexOf(wArrayList* list, void* item, int32_t start, int32_t count);
void ArrayList_Clear(wArrayList* list);
BOOL ArrayList_Contains(wArrayList* list, void* item);

// No lock.
int32_t ArrayList_Capacity(wArrayList* list);
int32_t ArrayList_Count(wArrayList* list);
BOOL ArrayList_IsFixedSized(wArrayList* list);
BOOL ArrayList_IsReadOnly(wArrayList* list);
BOOL ArrayList_IsSynchronized(wArrayList* list);
void* ArrayList_GetItem(wArrayList* list, int32_t index); // null outside 0 <= index < size
void ArrayList_SetItem(wArrayList* list, int32_t index, void* item); // the old item is not freed

// Holds the mutex across several no-lock calls.
BOOL ArrayList_Lock(wArrayList* list);
BOOL ArrayList_Unlock(wArrayList* list);
