/*
 * Implements Windows-style threads, thread-local storage and sleeping on pthreads. CreateThread
 * registers a record and, unless suspended, starts a pthread; ResumeThread starts a suspended one
 * later. The running thread and its record share a reference-counted block holding the routine,
 * its parameter and an eventfd, so either may go first. The end of the thread makes the eventfd
 * readable; waitForThread polls it and then joins once. The record's lock guards the started and
 * joined flags that decide which pthread calls are allowed.
 */
#include "RDP/portability/WinThread.h"

#include "RDP/portability/WinPoll.h"
#include "RDP/portability/WinSynch.h"

#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// What the running thread shares with its record; it outlives a record closed before the end.
struct ThreadStart {
    // Runs when the last of the record and the thread lets go, so a thread whose handle was closed
    // early can still write to the descriptor. It is -1 if the eventfd could not be created.
    ~ThreadStart()
    {
        if (done >= 0) close(done);
    }
    LPTHREAD_START_ROUTINE start = nullptr;
    void* parameter = nullptr;
    int done = -1; // readable once the routine has returned, or the thread was ended
};

// Both flags only go from false to true, and joined implies started. They are read and changed
// under the lock, except in the destructor.
class WinThread : public WinHandleObject {
public:
    ~WinThread() override
    {
        // Closing the handle neither joins nor stops the thread; its resources go when it ends.
        if (started && !joined) pthread_detach(thread);
    }
    std::shared_ptr<ThreadStart> shared;
    size_t stackSize = 0;
    std::mutex lock; // start, cancellation and joining
    // Meaningful only while started is true and joined is false; after the join the id must not be
    // passed to pthreads again.
    pthread_t thread{};
    bool started = false;
    bool joined = false;
};

// Signals the end however the thread ends: a return, ExitThread and cancellation all unwind
// through here.
struct EndSignal {
    // The body runs before the member is released, so the descriptor is still open here. The
    // counter stays above zero until it is read, so a late waiter sees the end too.
    ~EndSignal() { eventfd_write(shared->done, 1); }
    std::shared_ptr<ThreadStart> shared;
};

// Takes over the heap-allocated reference made by startLocked and moves it to this stack, where
// unwinding releases it.
void* threadMain(void* argument)
{
    std::unique_ptr<std::shared_ptr<ThreadStart>> holder(static_cast<std::shared_ptr<ThreadStart>*>(argument));
    EndSignal signal{std::move(*holder)};
    holder.reset();
    DWORD code = signal.shared->start(signal.shared->parameter);
    return reinterpret_cast<void*>(uintptr_t(code));
}

// With the record's lock held.
bool startLocked(WinThread* record)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Size 0 keeps the platform's default stack, and so does a size that pthreads refuses.
    if (record->stackSize) pthread_attr_setstacksize(&attributes, record->stackSize);
    // The thread gets a reference of its own because the record may be deleted while it runs. If
    // creation fails nobody adopts it, so it is deleted below, and started stays false.
    auto* holder = new std::shared_ptr<ThreadStart>(record->shared);
    int result = pthread_create(&record->thread, &attributes, threadMain, holder);
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        delete holder;
        return false;
    }
    record->started = true;
    return true;
}

// Splits the time into seconds and nanoseconds: 1,500,000 becomes 1 s and 500,000,000 ns. After a
// signal nanosleep leaves the remainder in left, so the loop sleeps only the rest.
void sleepFor(uint64_t microseconds)
{
    timespec left{time_t(microseconds / 1000000u), long(microseconds % 1000000u) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

} // namespace

HANDLE CreateThread(void*, size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter, DWORD creationFlags,
                    DWORD* threadId)
{
    if (threadId) *threadId = 0;
    if (!start) return nullptr;
    auto shared = std::make_shared<ThreadStart>();
    shared->start = start;
    shared->parameter = parameter;
    // Starts at 0, hence not readable until the thread ends.
    shared->done = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (shared->done < 0) return nullptr;
    auto* record = new WinThread;
    record->shared = std::move(shared);
    record->stackSize = stackSize;
    HANDLE handle = wpl_Handle_Insert(HANDLE_TYPE_THREAD, record);
    if (!handle) {
        delete record;
        return nullptr;
    }
    if (!(creationFlags & CREATE_SUSPENDED)) {
        std::lock_guard guard(record->lock);
        if (!startLocked(record)) {
            wpl_Handle_Remove(handle);
            delete record;
            return nullptr;
        }
    }
    return handle;
}

// There is no suspend count: a thread already started is left alone and the answer is still 0.
DWORD ResumeThread(HANDLE handle)
{
    auto* record = wpl_Handle_Lookup<WinThread>(handle, HANDLE_TYPE_THREAD);
    if (!record) return 0xFFFFFFFF;
    std::lock_guard guard(record->lock);
    if (!record->started && !startLocked(record)) return 0xFFFFFFFF;
    return 0;
}

BOOL TerminateThread(HANDLE handle, DWORD)
{
    auto* record = wpl_Handle_Lookup<WinThread>(handle, HANDLE_TYPE_THREAD);
    if (!record) return FALSE;
    std::lock_guard guard(record->lock);
    if (!record->started) return FALSE;
    // A joined thread has no valid id left to cancel, and it has ended anyway.
    if (record->joined) return TRUE;
    // This only requests the end: the thread stops at its next cancellation point, and unwinding
    // then signals done. TRUE therefore does not mean it has stopped; wait on the handle for that.
    return pthread_cancel(record->thread) == 0;
}

void ExitThread(DWORD exitCode) { pthread_exit(reinterpret_cast<void*>(uintptr_t(exitCode))); }

DWORD GetCurrentThreadId()
{
    // Constant-initialised, so reading it needs no guard; filled on the thread's first call.
    static thread_local DWORD id = 0;
    if (!id) id = DWORD(gettid());
    return id;
}

DWORD GetCurrentProcessId() { return DWORD(getpid()); }

DWORD TlsAlloc()
{
    pthread_key_t key;
    // No destructor is registered, so values still stored when a thread ends are not freed. A key
    // equal to the failure value could not be told from an error.
    if (pthread_key_create(&key, nullptr) != 0 || key == TLS_OUT_OF_INDEXES) return TLS_OUT_OF_INDEXES;
    return DWORD(key);
}

void* TlsGetValue(DWORD index) { return pthread_getspecific(pthread_key_t(index)); }
BOOL TlsSetValue(DWORD index, void* value) { return pthread_setspecific(pthread_key_t(index), value) == 0; }
BOOL TlsFree(DWORD index) { return pthread_key_delete(pthread_key_t(index)) == 0; }

// Widened before multiplying: 5,000,000 ms are 5,000,000,000 microseconds, more than 32 bits hold.
void Sleep(DWORD milliseconds) { sleepFor(uint64_t(milliseconds) * 1000u); }

DWORD SleepEx(DWORD milliseconds, BOOL)
{
    Sleep(milliseconds);
    return 0;
}

void USleep(DWORD microseconds) { sleepFor(microseconds); }

BOOL SwitchToThread() { return sched_yield() == 0; }

HANDLE CreateRemoteThread(HANDLE, void*, size_t, LPTHREAD_START_ROUTINE, void*, DWORD, DWORD*) { return nullptr; }
HANDLE _GetCurrentThread() { return nullptr; }
HANDLE _GetCurrentProcess() { return nullptr; }
DWORD SuspendThread(HANDLE) { return 0xFFFFFFFF; }

DWORD GetCurrentProcessorNumber()
{
    int cpu = sched_getcpu();
    return cpu < 0 ? 0 : DWORD(cpu);
}

BOOL CreateProcessA(LPCSTR, LPSTR, void*, void*, BOOL, DWORD, void*, LPCSTR, void*, void*) { return FALSE; }
BOOL CreateProcessW(LPCWSTR, LPWSTR, void*, void*, BOOL, DWORD, void*, LPCWSTR, void*, void*) { return FALSE; }
BOOL CreateProcessAsUserA(HANDLE, LPCSTR, LPSTR, void*, void*, BOOL, DWORD, void*, LPCSTR, void*, void*) { return FALSE; }
BOOL CreateProcessAsUserW(HANDLE, LPCWSTR, LPWSTR, void*, void*, BOOL, DWORD, void*, LPCWSTR, void*, void*)
{
    return FALSE;
}
BOOL TerminateProcess(HANDLE, UINT) { return FALSE; }
void ExitProcess(UINT) {}

namespace wpl {

DWORD waitForThread(WinHandleObject* object, const YDeadline& deadline)
{
    auto* record = static_cast<WinThread*>(object);
    {
        std::lock_guard guard(record->lock);
        if (!record->started) return WAIT_FAILED;
        if (record->joined) return WAIT_OBJECT_0;
    }
    // Polls without the lock, so TerminateThread can get in while a wait is pending. A time-out
    // changes nothing, and the wait can be repeated.
    int ready = pollReadable(&record->shared->done, 1, deadline);
    if (ready == kPollTimedOut) return WAIT_TIMEOUT;
    if (ready < 0) return WAIT_FAILED;
    std::lock_guard guard(record->lock);
    // Two waiters may both see the end; the second finds joined set and must not join again. The
    // join is short because the routine has already finished.
    if (!record->joined) {
        if (pthread_join(record->thread, nullptr) != 0) return WAIT_FAILED;
        record->joined = true;
    }
    return WAIT_OBJECT_0;
}

} // namespace wpl
