#pragma once
// Events, semaphores and mutexes as registered handles, and the waits on them; slim
// reader/writer locks and one-time initialisation as plain records of the caller.
//
// An event is an eventfd that is readable exactly while the event is signalled, so its descriptor
// (GetEventFileDescriptor) can join the caller's own poll() together with a socket. Every event
// behaves as a manual-reset event. A semaphore is an eventfd in semaphore mode (its count is the
// counter). Waits use poll(), which takes descriptors of any number.

#include "RDP/portability/WinTypes.h"

#include <pthread.h>

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Events (always created non-signalled; attributes, initial state and name are not used).
HANDLE CreateEventW(void* attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
HANDLE CreateEventA(void* attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event); // 1 when the event was signalled
// An event that is signalled while the caller's descriptor is readable; it cannot be set or
// reset, and closing it leaves the descriptor to its owner.
HANDLE CreateFileDescriptorEventW(void* attributes, BOOL manualReset, BOOL initialState, int descriptor);
HANDLE CreateFileDescriptorEventA(void* attributes, BOOL manualReset, BOOL initialState, int descriptor);
HANDLE CreateWaitObjectEvent(void* attributes, BOOL manualReset, BOOL initialState, void* descriptor);
// The descriptor to poll for the event; -1 for an unregistered handle.
int GetEventFileDescriptor(HANDLE event);
void* GetEventWaitObject(HANDLE event);

// Semaphores (the maximum is not enforced).
HANDLE CreateSemaphoreW(void* attributes, LONG initialCount, LONG maximumCount, LPCWSTR name);
HANDLE CreateSemaphoreA(void* attributes, LONG initialCount, LONG maximumCount, LPCSTR name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

// Mutexes (not recursive); acquired by waiting on the handle.
HANDLE CreateMutexW(void* attributes, BOOL initialOwner, LPCWSTR name);
HANDLE CreateMutexA(void* attributes, BOOL initialOwner, LPCSTR name);
HANDLE CreateMutexExA(void* attributes, LPCSTR name, DWORD flags, DWORD access);
HANDLE CreateMutexExW(void* attributes, LPCWSTR name, DWORD flags, DWORD access);
BOOL ReleaseMutex(HANDLE mutex);

// 0 when the object is signalled (a semaphore unit or the mutex is then taken, a thread has
// ended), 258 on time-out, 0xFFFFFFFF for an unregistered handle or a failure.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Waits for any one of up to 64 events or semaphores; the lowest ready index wins. Any other
// kind of handle in the array fails the wait. Waiting for all is not offered: it waits for any,
// with a line on standard error.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// Slim reader/writer locks.
struct SRWLOCK {
    pthread_rwlock_t lock;
};
#define SRWLOCK_INIT {PTHREAD_RWLOCK_INITIALIZER}
void InitializeSRWLock(SRWLOCK* lock);
void AcquireSRWLockExclusive(SRWLOCK* lock);
void AcquireSRWLockShared(SRWLOCK* lock);
BOOLEAN TryAcquireSRWLockExclusive(SRWLOCK* lock);
BOOLEAN TryAcquireSRWLockShared(SRWLOCK* lock);
void ReleaseSRWLockExclusive(SRWLOCK* lock);
void ReleaseSRWLockShared(SRWLOCK* lock);

// One-time initialisation. A failing callback leaves the record uninitialised, so the next call
// tries again; threads that arrive meanwhile wait for the first.
struct INIT_ONCE {
    int32_t state; // 0 not done, 2 done (atomic)
    void* context;
};
#define INIT_ONCE_STATIC_INIT {0, nullptr}
inline constexpr DWORD INIT_ONCE_CHECK_ONLY = 0x1;
inline constexpr DWORD INIT_ONCE_ASYNC = 0x2;
inline constexpr DWORD INIT_ONCE_INIT_FAILED = 0x4;
using PINIT_ONCE_FN = BOOL (*)(INIT_ONCE* once, void* parameter, void** context);
void InitOnceInitialize(INIT_ONCE* once);
// *pending true: the caller initialises and must call InitOnceComplete. Asynchronous
// initialisation is not offered (0).
BOOL InitOnceBeginInitialize(INIT_ONCE* once, DWORD flags, BOOL* pending, void** context);
BOOL InitOnceComplete(INIT_ONCE* once, DWORD flags, void* context);
BOOL InitOnceExecuteOnce(INIT_ONCE* once, PINIT_ONCE_FN function, void* parameter, void** context);

// Not offered: each answers its failure value (null, 0, or WAIT_FAILED for the waits).
HANDLE CreateWaitableTimerExA(void* attributes, LPCSTR name, DWORD flags, DWORD access);
HANDLE CreateWaitableTimerExW(void* attributes, LPCWSTR name, DWORD flags, DWORD access);
HANDLE OpenWaitableTimerA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenWaitableTimerW(DWORD access, BOOL inherit, LPCWSTR name);
BOOL SetWaitableTimer(HANDLE timer, const LONGLONG* dueTime, LONG period, void* completion, void* argument,
                      BOOL resume);
BOOL SetWaitableTimerEx(HANDLE timer, const LONGLONG* dueTime, LONG period, void* completion, void* argument,
                        void* context, ULONG delay);
BOOL CancelWaitableTimer(HANDLE timer);
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name);
HANDLE OpenSemaphoreA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenSemaphoreW(DWORD access, BOOL inherit, LPCWSTR name);
HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name);
HANDLE CreateEventExA(void* attributes, LPCSTR name, DWORD flags, DWORD access);
HANDLE CreateEventExW(void* attributes, LPCWSTR name, DWORD flags, DWORD access);
BOOL InitializeSynchronizationBarrier(void* barrier, LONG totalThreads, LONG spinCount);
BOOL EnterSynchronizationBarrier(void* barrier, DWORD flags);
BOOL DeleteSynchronizationBarrier(void* barrier);
void WakeByAddressAll(void* address);
void WakeByAddressSingle(void* address);
BOOL WaitOnAddress(volatile void* address, void* compare, size_t size, DWORD milliseconds);
DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable);
DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, BOOL alertable);
DWORD SignalObjectAndWait(HANDLE signal, HANDLE wait, DWORD milliseconds, BOOL alertable);
