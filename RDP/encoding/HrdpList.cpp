#include "RDP/encoding/HrdpList.h"

#include <cstdlib>

namespace {

LIST_ITEM* find(LIST* list, void* data)
{
    for (LIST_ITEM* item = list->head; item; item = item->next) {
        if (item->data == data) return item;
    }
    return nullptr;
}

void unlink(LIST* list, LIST_ITEM* item)
{
    (item->prev ? item->prev->next : list->head) = item->next;
    (item->next ? item->next->prev : list->tail) = item->prev;
    list->count--;
    free(item);
}

} // namespace

LIST* list_new() { return static_cast<LIST*>(calloc(1, sizeof(LIST))); }

void list_free(LIST* list)
{
    if (!list) return;
    while (list->head) list_dequeue(list);
    free(list);
}

void list_enqueue(LIST* list, void* data)
{
    auto* item = static_cast<LIST_ITEM*>(calloc(1, sizeof(LIST_ITEM)));
    if (!item) return;
    item->data = data;
    item->prev = list->tail;
    (list->tail ? list->tail->next : list->head) = item;
    list->tail = item;
    list->count++;
}

void* list_dequeue(LIST* list)
{
    LIST_ITEM* item = list->head;
    if (!item) return nullptr;
    void* data = item->data;
    unlink(list, item);
    return data;
}

void* list_peek(LIST* list) { return list->head ? list->head->data : nullptr; }

void* list_next(LIST* list, void* data)
{
    LIST_ITEM* item = find(list, data);
    return item && item->next ? item->next->data : nullptr;
}

void* list_remove(LIST* list, void* data)
{
    LIST_ITEM* item = find(list, data);
    if (!item) return nullptr;
    unlink(list, item);
    return data;
}

int list_size(LIST* list) { return list->count; }
