#include "RDP/portability/WinSynch.h"
#include "RDP/portability/WinLog.h"

#include "RDP/portability/WinHandle.h"
#include "RDP/portability/WinPoll.h"
#include "RDP/portability/WinThread.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

class WinEvent : public WinHandleObject {
public:
    WinEvent(int descriptor, bool attached) : descriptor(descriptor), attached(attached) {}
    ~WinEvent() override
    {
        if (!attached) close(descriptor);
    }
    const int descriptor;
    const bool attached; // the caller's descriptor: never set, reset or closed here
};

class WinSemaphore : public WinHandleObject {
public:
    explicit WinSemaphore(int descriptor) : descriptor(descriptor) {}
    ~WinSemaphore() override { close(descriptor); }
    const int descriptor;
};

class WinMutex : public WinHandleObject {
public:
    WinMutex() { pthread_mutex_init(&mutex, nullptr); }
    ~WinMutex() override { pthread_mutex_destroy(&mutex); }
    pthread_mutex_t mutex;
};

// Sets and resets of all events never interleave, so a set seen as "already signalled" cannot
// be undone by a reset halfway through.
std::mutex& eventsLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// A waiter that saw an event signalled passes through the events lock once: the SetEvent that
// signalled it has then finished, so whatever the setter wrote before is visible to the waiter
// (poll() alone orders nothing in the memory model, and a closed handle would race the setter).
void syncWithSetters() { std::lock_guard guard(eventsLock()); }

bool readable(int descriptor)
{
    return wpl::pollReadable(&descriptor, 1, YDeadline::afterMilliseconds(0)) == 0;
}

HANDLE createEvent(BOOL manualReset, const char* creator)
{
    if (!manualReset) wpl_log("hrdp.portability", kYLogLevelDebug, "%s: auto-reset events not yet implemented\n", creator);
    int descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (descriptor < 0) {
        wpl_log("hrdp.portability", kYLogLevelDebug, "CreateEventW: failed to create event\n");
        return nullptr;
    }
    auto* event = new WinEvent(descriptor, false);
    HANDLE handle = wpl_Handle_Insert(HANDLE_TYPE_EVENT, event);
    if (!handle) delete event;
    return handle;
}

HANDLE attachEvent(BOOL manualReset, int descriptor)
{
    if (!manualReset) wpl_log("hrdp.portability", kYLogLevelDebug, "CreateFileDescriptorEventW: auto-reset events not yet implemented\n");
    if (descriptor < 0) return nullptr;
    auto* event = new WinEvent(descriptor, true);
    HANDLE handle = wpl_Handle_Insert(HANDLE_TYPE_EVENT, event);
    if (!handle) delete event;
    return handle;
}

HANDLE createSemaphore(LONG initialCount)
{
    if (initialCount < 0) return nullptr;
    int descriptor = eventfd(unsigned(initialCount), EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
    if (descriptor < 0) {
        wpl_log("hrdp.portability", kYLogLevelDebug, "CreateSemaphoreW: failed to create semaphore\n");
        return nullptr;
    }
    auto* semaphore = new WinSemaphore(descriptor);
    HANDLE handle = wpl_Handle_Insert(HANDLE_TYPE_SEMAPHORE, semaphore);
    if (!handle) delete semaphore;
    return handle;
}

HANDLE createMutex()
{
    auto* mutex = new WinMutex;
    HANDLE handle = wpl_Handle_Insert(HANDLE_TYPE_MUTEX, mutex);
    if (!handle) delete mutex;
    return handle;
}

// Takes one unit of a ready semaphore; false when another waiter took it first.
bool takeUnit(int descriptor)
{
    eventfd_t value;
    return read(descriptor, &value, sizeof value) == sizeof value;
}

DWORD waitSemaphore(WinSemaphore* semaphore, const YDeadline& deadline)
{
    for (;;) {
        int ready = wpl::pollReadable(&semaphore->descriptor, 1, deadline);
        if (ready == wpl::kPollTimedOut) return WAIT_TIMEOUT;
        if (ready < 0) return WAIT_FAILED;
        if (takeUnit(semaphore->descriptor)) return WAIT_OBJECT_0;
        if (errno != EAGAIN) return WAIT_FAILED;
    }
}

DWORD waitMutex(WinMutex* mutex, const YDeadline& deadline)
{
    if (deadline.isNever()) return pthread_mutex_lock(&mutex->mutex) == 0 ? WAIT_OBJECT_0 : WAIT_FAILED;
    const timespec until = deadline.realtime();
    int result = pthread_mutex_timedlock(&mutex->mutex, &until);
    if (result == 0) return WAIT_OBJECT_0;
    return result == ETIMEDOUT ? WAIT_TIMEOUT : WAIT_FAILED;
}

} // namespace

HANDLE CreateEventW(void*, BOOL manualReset, BOOL, LPCWSTR) { return createEvent(manualReset, "CreateEventW"); }
HANDLE CreateEventA(void*, BOOL manualReset, BOOL, LPCSTR) { return createEvent(manualReset, "CreateEventW"); }

BOOL SetEvent(HANDLE handle)
{
    auto* event = wpl_Handle_Lookup<WinEvent>(handle, HANDLE_TYPE_EVENT);
    if (!event || event->attached) return FALSE;
    std::lock_guard guard(eventsLock());
    if (readable(event->descriptor)) return TRUE;
    return eventfd_write(event->descriptor, 1) == 0;
}

BOOL ResetEvent(HANDLE handle)
{
    auto* event = wpl_Handle_Lookup<WinEvent>(handle, HANDLE_TYPE_EVENT);
    if (!event || event->attached) return FALSE;
    std::lock_guard guard(eventsLock());
    eventfd_t value;
    return eventfd_read(event->descriptor, &value) == 0;
}

HANDLE CreateFileDescriptorEventW(void*, BOOL manualReset, BOOL, int descriptor)
{
    return attachEvent(manualReset, descriptor);
}
HANDLE CreateFileDescriptorEventA(void*, BOOL manualReset, BOOL, int descriptor)
{
    return attachEvent(manualReset, descriptor);
}
HANDLE CreateWaitObjectEvent(void*, BOOL manualReset, BOOL, void* descriptor)
{
    return attachEvent(manualReset, int(intptr_t(descriptor)));
}

int GetEventFileDescriptor(HANDLE handle)
{
    auto* event = wpl_Handle_Lookup<WinEvent>(handle, HANDLE_TYPE_EVENT);
    return event ? event->descriptor : -1;
}

void* GetEventWaitObject(HANDLE handle) { return reinterpret_cast<void*>(intptr_t(GetEventFileDescriptor(handle))); }

HANDLE CreateSemaphoreW(void*, LONG initialCount, LONG, LPCWSTR) { return createSemaphore(initialCount); }
HANDLE CreateSemaphoreA(void*, LONG initialCount, LONG, LPCSTR) { return createSemaphore(initialCount); }

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG*)
{
    auto* semaphore = wpl_Handle_Lookup<WinSemaphore>(handle, HANDLE_TYPE_SEMAPHORE);
    if (!semaphore || releaseCount <= 0) return FALSE;
    return eventfd_write(semaphore->descriptor, eventfd_t(releaseCount)) == 0;
}

HANDLE CreateMutexW(void*, BOOL, LPCWSTR) { return createMutex(); }
HANDLE CreateMutexA(void*, BOOL, LPCSTR) { return createMutex(); }
HANDLE CreateMutexExA(void*, LPCSTR, DWORD, DWORD) { return createMutex(); }
HANDLE CreateMutexExW(void*, LPCWSTR, DWORD, DWORD) { return createMutex(); }

BOOL ReleaseMutex(HANDLE handle)
{
    auto* mutex = wpl_Handle_Lookup<WinMutex>(handle, HANDLE_TYPE_MUTEX);
    return mutex && pthread_mutex_unlock(&mutex->mutex) == 0;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    ULONG kind;
    WinHandleObject* object;
    if (!wpl_Handle_GetInfo(handle, &kind, &object)) return WAIT_FAILED;
    const YDeadline deadline = wpl::waitDeadline(milliseconds);
    switch (kind) {
    case HANDLE_TYPE_THREAD: return wpl::waitForThread(object, deadline);
    case HANDLE_TYPE_EVENT: {
        int descriptor = static_cast<WinEvent*>(object)->descriptor;
        int ready = wpl::pollReadable(&descriptor, 1, deadline);
        if (ready == 0) syncWithSetters();
        return ready == 0 ? WAIT_OBJECT_0 : ready == wpl::kPollTimedOut ? WAIT_TIMEOUT : WAIT_FAILED;
    }
    case HANDLE_TYPE_SEMAPHORE: return waitSemaphore(static_cast<WinSemaphore*>(object), deadline);
    case HANDLE_TYPE_MUTEX: return waitMutex(static_cast<WinMutex*>(object), deadline);
    default: return WAIT_FAILED;
    }
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    static_assert(MAXIMUM_WAIT_OBJECTS <= wpl::kPollMaximum);
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) return WAIT_FAILED;
    if (waitAll) wpl_log("hrdp.portability", kYLogLevelDebug, "WaitForMultipleObjects: bWaitAll not yet implemented\n");
    int descriptors[MAXIMUM_WAIT_OBJECTS];
    bool semaphore[MAXIMUM_WAIT_OBJECTS];
    for (DWORD i = 0; i < count; ++i) {
        ULONG kind;
        WinHandleObject* object;
        if (!wpl_Handle_GetInfo(handles[i], &kind, &object)) return WAIT_FAILED;
        if (kind == HANDLE_TYPE_EVENT) {
            descriptors[i] = static_cast<WinEvent*>(object)->descriptor;
            semaphore[i] = false;
        } else if (kind == HANDLE_TYPE_SEMAPHORE) {
            descriptors[i] = static_cast<WinSemaphore*>(object)->descriptor;
            semaphore[i] = true;
        } else {
            return WAIT_FAILED;
        }
    }
    const YDeadline deadline = wpl::waitDeadline(milliseconds);
    for (;;) {
        int ready = wpl::pollReadable(descriptors, count, deadline);
        if (ready == wpl::kPollTimedOut) return WAIT_TIMEOUT;
        if (ready < 0) return WAIT_FAILED;
        if (!semaphore[ready]) {
            syncWithSetters();
            return WAIT_OBJECT_0 + DWORD(ready);
        }
        if (takeUnit(descriptors[ready])) return WAIT_OBJECT_0 + DWORD(ready);
        if (errno != EAGAIN) return WAIT_FAILED;
        // Another waiter took the unit: wait again for what is left of the time.
    }
}

void InitializeSRWLock(SRWLOCK* lock) { pthread_rwlock_init(&lock->lock, nullptr); }
void AcquireSRWLockExclusive(SRWLOCK* lock) { pthread_rwlock_wrlock(&lock->lock); }
void AcquireSRWLockShared(SRWLOCK* lock) { pthread_rwlock_rdlock(&lock->lock); }
BOOLEAN TryAcquireSRWLockExclusive(SRWLOCK* lock) { return pthread_rwlock_trywrlock(&lock->lock) == 0; }
BOOLEAN TryAcquireSRWLockShared(SRWLOCK* lock) { return pthread_rwlock_tryrdlock(&lock->lock) == 0; }
void ReleaseSRWLockExclusive(SRWLOCK* lock) { pthread_rwlock_unlock(&lock->lock); }
void ReleaseSRWLockShared(SRWLOCK* lock) { pthread_rwlock_unlock(&lock->lock); }

namespace {

constexpr int32_t kOnceDone = 2;

// One initialisation runs at a time; a callback may start another one-time initialisation.
std::recursive_mutex& onceLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

bool onceDone(const INIT_ONCE* once) { return __atomic_load_n(&once->state, __ATOMIC_ACQUIRE) == kOnceDone; }

} // namespace

void InitOnceInitialize(INIT_ONCE* once)
{
    once->state = 0;
    once->context = nullptr;
}

BOOL InitOnceBeginInitialize(INIT_ONCE* once, DWORD flags, BOOL* pending, void** context)
{
    if (!once || !pending || (flags & INIT_ONCE_ASYNC)) return FALSE;
    if (onceDone(once)) {
        *pending = FALSE;
        if (context) *context = once->context;
        return TRUE;
    }
    if (flags & INIT_ONCE_CHECK_ONLY) return FALSE;
    onceLock().lock();
    if (onceDone(once)) {
        onceLock().unlock();
        *pending = FALSE;
        if (context) *context = once->context;
        return TRUE;
    }
    *pending = TRUE; // the lock stays held until InitOnceComplete
    return TRUE;
}

BOOL InitOnceComplete(INIT_ONCE* once, DWORD flags, void* context)
{
    if (!once || onceDone(once)) return FALSE;
    if (!(flags & INIT_ONCE_INIT_FAILED)) {
        once->context = context;
        __atomic_store_n(&once->state, kOnceDone, __ATOMIC_RELEASE);
    }
    onceLock().unlock();
    return TRUE;
}

BOOL InitOnceExecuteOnce(INIT_ONCE* once, PINIT_ONCE_FN function, void* parameter, void** context)
{
    BOOL pending;
    if (!function || !InitOnceBeginInitialize(once, 0, &pending, context)) return FALSE;
    if (!pending) return TRUE;
    void* made = nullptr;
    BOOL succeeded = function(once, parameter, &made);
    InitOnceComplete(once, succeeded ? 0 : INIT_ONCE_INIT_FAILED, made);
    if (succeeded && context) *context = made;
    return succeeded;
}

HANDLE CreateWaitableTimerExA(void*, LPCSTR, DWORD, DWORD) { return nullptr; }
HANDLE CreateWaitableTimerExW(void*, LPCWSTR, DWORD, DWORD) { return nullptr; }
HANDLE OpenWaitableTimerA(DWORD, BOOL, LPCSTR) { return nullptr; }
HANDLE OpenWaitableTimerW(DWORD, BOOL, LPCWSTR) { return nullptr; }
BOOL SetWaitableTimer(HANDLE, const LONGLONG*, LONG, void*, void*, BOOL) { return FALSE; }
BOOL SetWaitableTimerEx(HANDLE, const LONGLONG*, LONG, void*, void*, void*, ULONG) { return FALSE; }
BOOL CancelWaitableTimer(HANDLE) { return FALSE; }
HANDLE OpenMutexA(DWORD, BOOL, LPCSTR) { return nullptr; }
HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR) { return nullptr; }
HANDLE OpenSemaphoreA(DWORD, BOOL, LPCSTR) { return nullptr; }
HANDLE OpenSemaphoreW(DWORD, BOOL, LPCWSTR) { return nullptr; }
HANDLE OpenEventA(DWORD, BOOL, LPCSTR) { return nullptr; }
HANDLE OpenEventW(DWORD, BOOL, LPCWSTR) { return nullptr; }
HANDLE CreateEventExA(void*, LPCSTR, DWORD, DWORD) { return nullptr; }
HANDLE CreateEventExW(void*, LPCWSTR, DWORD, DWORD) { return nullptr; }
BOOL InitializeSynchronizationBarrier(void*, LONG, LONG) { return FALSE; }
BOOL EnterSynchronizationBarrier(void*, DWORD) { return FALSE; }
BOOL DeleteSynchronizationBarrier(void*) { return FALSE; }
void WakeByAddressAll(void*) {}
void WakeByAddressSingle(void*) {}
BOOL WaitOnAddress(volatile void*, void*, size_t, DWORD) { return FALSE; }
DWORD WaitForSingleObjectEx(HANDLE, DWORD, BOOL) { return WAIT_FAILED; }
DWORD WaitForMultipleObjectsEx(DWORD, const HANDLE*, BOOL, DWORD, BOOL) { return WAIT_FAILED; }
DWORD SignalObjectAndWait(HANDLE, HANDLE, DWORD, BOOL) { return WAIT_FAILED; }
