/*
 * Implements the interlocked integer calls with sequentially consistent atomics, and several
 * linked lists in plain code. The SLIST functions pack depth, change count and first entry into a
 * two-word header and, apart from initialisation, serialise on one shared mutex. The doubly linked
 * lists are rings through their head; they and the simple push and pop list take no lock, so the
 * caller must keep other threads out.
 */
#include "RDP/portability/WinInterlocked.h"

#include <mutex>

LONG InterlockedIncrement(LONG volatile* target) { return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* target) { return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST); }

LONG InterlockedExchangeAdd(LONG volatile* target, LONG value)
{
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}

LONG InterlockedExchange(LONG volatile* target, LONG value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand)
{
    // On a mismatch the builtin writes the current value into comparand; on a match comparand
    // already equals it. Either way it ends up holding the old value: 1 compared with 2 stores
    // nothing and returns 1.
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

LONG64 InterlockedCompareExchange64(LONG64 volatile* target, LONG64 exchange, LONG64 comparand)
{
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

namespace {

// The two words of a header change together; one lock keeps them consistent without a 16-byte
// compare-and-exchange (no caller of the stack uses these lists, so contention does not matter).
std::mutex& slistLock()
{
    static std::mutex lock;
    return lock;
}

// These bits share a word with the first entry's address, so entries need 16-byte alignment.
constexpr ULONGLONG kFlagBits = 0xF;
constexpr ULONGLONG kInitialFlags = 2;

SLIST_ENTRY* firstEntry(const SLIST_HEADER* header)
{
    // A fresh header holds only flag bits, so masking yields null for an empty list.
    return reinterpret_cast<SLIST_ENTRY*>(uintptr_t(header->Region & ~kFlagBits));
}

// Sets the chain and depth and counts one more change.
void store(SLIST_HEADER* header, SLIST_ENTRY* first, ULONGLONG depth)
{
    // The low 16 bits hold the depth, the rest the change count: a first push turns 0 into
    // 0x10001, and a pop after it gives 0x20000.
    ULONGLONG sequence = (header->Alignment >> 16) + 1;
    header->Alignment = (sequence << 16) | (depth & 0xFFFF);
    header->Region = ULONGLONG(uintptr_t(first)) | (header->Region & kFlagBits);
}

} // namespace

void InitializeSListHead(SLIST_HEADER* header)
{
    // Takes no lock, so it must finish before another thread uses the header.
    header->Alignment = 0;
    header->Region = kInitialFlags;
}

SLIST_ENTRY* InterlockedPushEntrySList(SLIST_HEADER* header, SLIST_ENTRY* entry)
{
    std::lock_guard guard(slistLock());
    SLIST_ENTRY* previous = firstEntry(header);
    entry->Next = previous;
    store(header, entry, (header->Alignment & 0xFFFF) + 1);
    return previous;
}

SLIST_ENTRY* InterlockedPopEntrySList(SLIST_HEADER* header)
{
    std::lock_guard guard(slistLock());
    SLIST_ENTRY* first = firstEntry(header);
    if (!first) return nullptr;
    store(header, first->Next, (header->Alignment & 0xFFFF) - 1);
    return first;
}

SLIST_ENTRY* InterlockedFlushSList(SLIST_HEADER* header)
{
    std::lock_guard guard(slistLock());
    SLIST_ENTRY* first = firstEntry(header);
    if (!first) return nullptr;
    store(header, nullptr, 0);
    return first;
}

USHORT QueryDepthSList(SLIST_HEADER* header)
{
    std::lock_guard guard(slistLock());
    return USHORT(header->Alignment & 0xFFFF);
}

SLIST_ENTRY* InterlockedPushListSListEx(SLIST_HEADER*, SLIST_ENTRY*, SLIST_ENTRY*, ULONG) { return nullptr; }

// An empty list points at itself both ways, which spares the functions below any null checks.
void InitializeListHead(LIST_ENTRY* head) { head->Flink = head->Blink = head; }
BOOL IsListEmpty(const LIST_ENTRY* head) { return head->Flink == head; }

void InsertHeadList(LIST_ENTRY* head, LIST_ENTRY* entry)
{
    entry->Flink = head->Flink;
    entry->Blink = head;
    // Must come before the head's Flink changes, as it reaches the old first entry through it. In
    // an empty list that entry is the head itself.
    head->Flink->Blink = entry;
    head->Flink = entry;
}

void InsertTailList(LIST_ENTRY* head, LIST_ENTRY* entry)
{
    entry->Blink = head->Blink;
    entry->Flink = head;
    head->Blink->Flink = entry;
    head->Blink = entry;
}

BOOL RemoveEntryList(LIST_ENTRY* entry)
{
    LIST_ENTRY* next = entry->Flink;
    LIST_ENTRY* previous = entry->Blink;
    previous->Flink = next;
    next->Blink = previous;
    // Both neighbours are the same when the head alone is left, so this tells whether the list
    // became empty.
    return next == previous;
}

LIST_ENTRY* RemoveHeadList(LIST_ENTRY* head)
{
    // An empty list gives back the head itself and not null, so check IsListEmpty first.
    LIST_ENTRY* entry = head->Flink;
    RemoveEntryList(entry);
    return entry;
}

LIST_ENTRY* RemoveTailList(LIST_ENTRY* head)
{
    LIST_ENTRY* entry = head->Blink;
    RemoveEntryList(entry);
    return entry;
}

void AppendTailList(LIST_ENTRY* head, LIST_ENTRY* list)
{
    LIST_ENTRY* tail = head->Blink;
    // Read now, because linking the list behind the old tail overwrites its Blink.
    LIST_ENTRY* listTail = list->Blink;
    tail->Flink = list;
    list->Blink = tail;
    listTail->Flink = head;
    head->Blink = listTail;
}

void PushEntryList(SINGLE_LIST_ENTRY* head, SINGLE_LIST_ENTRY* entry)
{
    entry->Next = head->Next;
    head->Next = entry;
}

SINGLE_LIST_ENTRY* PopEntryList(SINGLE_LIST_ENTRY* head)
{
    SINGLE_LIST_ENTRY* first = head->Next;
    // An empty list answers null and its head stays as it is.
    if (first) head->Next = first->Next;
    return first;
}
