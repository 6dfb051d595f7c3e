#pragma once
// The item functions a collection may call on its untyped items. Every entry is optional; a
// family calls only the entries its header names, and callers set them directly in the record
// after creating the container.

#include "RDP/portability/WinTypes.h"

struct wItemFunctions {
    void* (*fnCreate)();
    void (*fnInit)(void* item);
    void (*fnUninit)(void* item);
    void (*fnFree)(void* item);
    BOOL (*fnEquals)(const void* a, const void* b);
};
