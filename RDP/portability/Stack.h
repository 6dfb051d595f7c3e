#pragma once
// A last-in first-out stack of untyped items (not owned). A synchronised stack takes its mutex
// around every operation but Stack_IsSynchronized.

#include "RDP/portability/WinTypes.h"

struct wStack {
    int32_t size;
    int32_t capacity;
    void** array;
    HANDLE mutex; // synchronised stacks only
    BOOL synchronized;
};

wStack* Stack_New(BOOL synchronized); // capacity 32; null when out of memory
void Stack_Free(wStack* stack);       // frees the stack's storage only

// False (nothing pushed) only when a full stack cannot grow.
BOOL Stack_Push(wStack* stack, void* item);
void* Stack_Pop(wStack* stack);  // the top item, or null
void* Stack_Peek(wStack* stack); // the top item left in place, or null
int32_t Stack_Count(wStack* stack);
BOOL Stack_Contains(wStack* stack, void* item);
void Stack_Clear(wStack* stack); // empties it; the items are the caller's
BOOL Stack_IsSynchronized(wStack* stack);
