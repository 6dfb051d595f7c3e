#pragma once
// A queue of opaque items (not owned) on a doubly linked list; all O(1) except the searches.

#include "RDP/portability/WinTypes.h"

struct LIST_ITEM {
    LIST_ITEM* prev;
    LIST_ITEM* next;
    void* data;
};

struct LIST {
    int32_t count;
    LIST_ITEM* head;
    LIST_ITEM* tail;
};

LIST* list_new();
void list_free(LIST* list); // the nodes, not the items
void list_enqueue(LIST* list, void* data);
void* list_dequeue(LIST* list); // null when empty
void* list_peek(LIST* list);
void* list_next(LIST* list, void* data);   // the item after the first node holding data, or null
void* list_remove(LIST* list, void* data); // data after unlinking its first node, or null
int list_size(LIST* list);
