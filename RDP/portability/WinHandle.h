#pragma once
// The process-wide handle table: the records of threads, events, mutexes and semaphores are
// registered under their kind, and a handle (the record's address) is only used after it was
// found in the table, so an unknown, closed or wrong-kind handle fails instead of being followed.

#include "RDP/portability/WinTypes.h"

inline constexpr ULONG HANDLE_TYPE_NONE = 0;
inline constexpr ULONG HANDLE_TYPE_THREAD = 1;
inline constexpr ULONG HANDLE_TYPE_EVENT = 2;
inline constexpr ULONG HANDLE_TYPE_MUTEX = 3;
inline constexpr ULONG HANDLE_TYPE_SEMAPHORE = 4;

// Base of every registered record; CloseHandle destroys it through this.
class WinHandleObject {
public:
    virtual ~WinHandleObject() = default;
};

// Stores the object under its kind and gives its address as the handle; null when the table
// cannot grow.
HANDLE wpl_Handle_Insert(ULONG kind, WinHandleObject* object);
// Frees the entry of this handle; true when it was registered.
BOOL wpl_Handle_Remove(HANDLE handle);
// True, with the kind and the object, when the handle is registered.
BOOL wpl_Handle_GetInfo(HANDLE handle, ULONG* kind, WinHandleObject** object);
// The kind, HANDLE_TYPE_NONE when not registered.
ULONG wpl_Handle_GetType(HANDLE handle);
// The handle itself (the table is made on first use).
HANDLE wpl_Handle_GetObject(HANDLE handle);
// The number of entries the table has room for (64 at first, doubling).
size_t wpl_Handle_Capacity();

// The registered object of this kind, or null.
template <class T> T* wpl_Handle_Lookup(HANDLE handle, ULONG kind)
{
    ULONG found;
    WinHandleObject* object;
    if (!wpl_Handle_GetInfo(handle, &found, &object) || found != kind) return nullptr;
    return static_cast<T*>(object);
}

// Removes a registered thread, event, mutex or semaphore and releases its record (a thread is
// neither joined nor stopped). 0 for an unregistered handle or another kind.
BOOL CloseHandle(HANDLE handle);

// Not offered: each answers 0.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD access,
                     BOOL inherit, DWORD options);
BOOL GetHandleInformation(HANDLE handle, DWORD* flags);
BOOL SetHandleInformation(HANDLE handle, DWORD mask, DWORD flags);
