#pragma once
// Interlocked (atomic, sequentially consistent) operations, the singly linked interlocked list
// and the intrusive list helpers (which are not atomic and need the caller's lock).

#include "RDP/portability/WinTypes.h"

LONG InterlockedIncrement(LONG volatile* target);
LONG InterlockedDecrement(LONG volatile* target);
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value); // the old value
LONG InterlockedExchange(LONG volatile* target, LONG value);    // the old value
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);
LONG64 InterlockedCompareExchange64(LONG64 volatile* target, LONG64 exchange, LONG64 comparand);

struct SLIST_ENTRY {
    SLIST_ENTRY* Next;
};

// First word: depth (low 16 bits) and sequence number (upper 48); second word: the first
// entry's address with 4 flag bits below it.
struct alignas(16) SLIST_HEADER {
    ULONGLONG Alignment;
    ULONGLONG Region;
};

void InitializeSListHead(SLIST_HEADER* header);
SLIST_ENTRY* InterlockedPushEntrySList(SLIST_HEADER* header, SLIST_ENTRY* entry); // previous first
SLIST_ENTRY* InterlockedPopEntrySList(SLIST_HEADER* header);                      // null when empty
SLIST_ENTRY* InterlockedFlushSList(SLIST_HEADER* header);                         // the whole chain
USHORT QueryDepthSList(SLIST_HEADER* header);
// Not offered: null.
SLIST_ENTRY* InterlockedPushListSListEx(SLIST_HEADER* header, SLIST_ENTRY* first, SLIST_ENTRY* last, ULONG count);

struct LIST_ENTRY {
    LIST_ENTRY* Flink;
    LIST_ENTRY* Blink;
};

struct SINGLE_LIST_ENTRY {
    SINGLE_LIST_ENTRY* Next;
};

void InitializeListHead(LIST_ENTRY* head);
BOOL IsListEmpty(const LIST_ENTRY* head);
void InsertHeadList(LIST_ENTRY* head, LIST_ENTRY* entry);
void InsertTailList(LIST_ENTRY* head, LIST_ENTRY* entry);
LIST_ENTRY* RemoveHeadList(LIST_ENTRY* head);
LIST_ENTRY* RemoveTailList(LIST_ENTRY* head);
BOOL RemoveEntryList(LIST_ENTRY* entry); // true when the list is then empty
void AppendTailList(LIST_ENTRY* head, LIST_ENTRY* list);
void PushEntryList(SINGLE_LIST_ENTRY* head, SINGLE_LIST_ENTRY* entry);
SINGLE_LIST_ENTRY* PopEntryList(SINGLE_LIST_ENTRY* head);
