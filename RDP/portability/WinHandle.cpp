/*
 * Keeps a growable array of live objects behind one mutex and looks handles up in it by address.
 * Insert fills the first free entry, lookup and removal scan for the handle, and CloseHandle
 * chains lookup, removal and deletion. The mutex is not recursive, so code that holds it may call
 * the local helpers but not the public table functions.
 */
#include "RDP/portability/WinHandle.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Free when object is null; zeroed memory is therefore a run of free entries.
struct Entry {
    ULONG kind;
    WinHandleObject* object;
};

struct Table {
    std::mutex lock;
    Entry* entries = nullptr;
    size_t capacity = 0;
    size_t count = 0;
};

// Made on first use and kept for the life of the process (threads may outlive static teardown).
Table& table()
{
    static Table* shared = new Table;
    return *shared;
}

// With the lock held.
bool ensureStorage(Table& t)
{
    if (t.entries) return true;
    t.entries = static_cast<Entry*>(std::calloc(64, sizeof(Entry)));
    if (!t.entries) return false;
    t.capacity = 64;
    return true;
}

// Needs the lock, also for as long as the result is used, since growing may move the array. The
// handle is compared and not dereferenced, so any value may be passed.
Entry* findLocked(Table& t, HANDLE handle)
{
    if (!handle || !t.entries) return nullptr;
    for (size_t i = 0; i < t.capacity; ++i)
        if (t.entries[i].object && static_cast<void*>(t.entries[i].object) == handle) return &t.entries[i];
    return nullptr;
}

} // namespace

HANDLE wpl_Handle_Insert(ULONG kind, WinHandleObject* object)
{
    if (!object) return nullptr;
    Table& t = table();
    std::lock_guard guard(t.lock);
    if (!ensureStorage(t)) return nullptr;
    for (;;) {
        for (size_t i = 0; i < t.capacity; ++i) {
            if (!t.entries[i].object) {
                t.entries[i] = {kind, object};
                ++t.count;
                return object;
            }
        }
        // With 64 entries taken, the 65th insert doubles the room to 128 and the next scan finds
        // entry 64 free. If realloc fails, the old array is still valid and unchanged.
        auto* grown = static_cast<Entry*>(std::realloc(t.entries, t.capacity * 2 * sizeof(Entry)));
        if (!grown) return nullptr;
        // realloc leaves the added half uninitialised, and it must read as free.
        std::memset(grown + t.capacity, 0, t.capacity * sizeof(Entry));
        t.entries = grown;
        t.capacity *= 2;
    }
}

BOOL wpl_Handle_Remove(HANDLE handle)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    Entry* entry = findLocked(t, handle);
    if (!entry) return FALSE;
    *entry = {HANDLE_TYPE_NONE, nullptr};
    --t.count;
    return TRUE;
}

BOOL wpl_Handle_GetInfo(HANDLE handle, ULONG* kind, WinHandleObject** object)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    Entry* entry = findLocked(t, handle);
    if (!entry) return FALSE;
    if (kind) *kind = entry->kind;
    if (object) *object = entry->object;
    return TRUE;
}

ULONG wpl_Handle_GetType(HANDLE handle)
{
    ULONG kind = HANDLE_TYPE_NONE;
    return wpl_Handle_GetInfo(handle, &kind, nullptr) ? kind : HANDLE_TYPE_NONE;
}

HANDLE wpl_Handle_GetObject(HANDLE handle)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    // No lookup takes place: an unregistered handle comes back as well.
    ensureStorage(t);
    return handle;
}

size_t wpl_Handle_Capacity()
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    return t.capacity;
}

BOOL CloseHandle(HANDLE handle)
{
    ULONG kind;
    WinHandleObject* object;
    if (!wpl_Handle_GetInfo(handle, &kind, &object)) return FALSE;
    // Relies on the four closable kinds being numbered without a gap. Checked before removal, so a
    // refused object stays registered.
    if (kind < HANDLE_TYPE_THREAD || kind > HANDLE_TYPE_SEMAPHORE) return FALSE;
    // Only the caller whose removal succeeded releases the record, so a double close is harmless.
    if (!wpl_Handle_Remove(handle)) return FALSE;
    // The lock is no longer held here, so a destructor may use the table.
    delete object;
    return TRUE;
}

BOOL DuplicateHandle(HANDLE, HANDLE, HANDLE, HANDLE*, DWORD, BOOL, DWORD) { return FALSE; }
BOOL GetHandleInformation(HANDLE, DWORD*) { return FALSE; }
BOOL SetHandleInformation(HANDLE, DWORD, DWORD) { return FALSE; }
