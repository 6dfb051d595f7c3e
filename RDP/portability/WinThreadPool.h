#pragma once
// Thread-pool work objects over a pool of worker threads, a shared queue of submissions and a
// completion count: the tile decoders submit one work object per tile and wait for them all.
// A pool starts 4 workers and grows to the minimum it is given; the maximum is only stored.
// Timers, waits, I/O objects and the callback-instance helpers answer 0 or do nothing.

#include "RDP/portability/ArrayList.h"
#include "RDP/portability/CountdownEvent.h"
#include "RDP/portability/Queue.h"
#include "RDP/portability/WinTypes.h"

struct TP_POOL {
    LONG Minimum;
    LONG Maximum;            // stored, not enforced
    wArrayList* Threads;     // the worker thread handles
    wQueue* PendingQueue;    // submitted work items
    HANDLE TerminateEvent;   // set once when the pool closes
    wCountdownEvent* WorkComplete; // submissions not yet run
};
using PTP_POOL = TP_POOL*;

struct TP_WORK;
// One per submission: the work it runs. It is also the instance handed to the callback.
struct TP_CALLBACK_INSTANCE {
    TP_WORK* Work;
};
using PTP_CALLBACK_INSTANCE = TP_CALLBACK_INSTANCE*;
using PTP_WORK = TP_WORK*;
using PTP_WORK_CALLBACK = void (*)(PTP_CALLBACK_INSTANCE instance, void* context, PTP_WORK work);
using PTP_SIMPLE_CALLBACK = void (*)(PTP_CALLBACK_INSTANCE instance, void* context);
using PTP_CLEANUP_GROUP = void*;
using PTP_CLEANUP_GROUP_CANCEL_CALLBACK = void (*)(void* objectContext, void* cleanupContext);

inline constexpr DWORD TP_CALLBACK_PRIORITY_NORMAL = 1;

// The callback environment, in its extended (version 3) form; a version-1 record is the same
// without the last two fields.
struct TP_CALLBACK_ENVIRON {
    DWORD Version;
    PTP_POOL Pool;
    PTP_CLEANUP_GROUP CleanupGroup;
    PTP_CLEANUP_GROUP_CANCEL_CALLBACK CleanupGroupCancelCallback;
    void* RaceDll;
    void* ActivationContext;
    PTP_SIMPLE_CALLBACK FinalizationCallback;
    DWORD Flags; // bit 0: callbacks run long
    DWORD CallbackPriority;
    DWORD Size;
};
using PTP_CALLBACK_ENVIRON = TP_CALLBACK_ENVIRON*;

struct TP_WORK {
    void* Context;
    PTP_WORK_CALLBACK Callback;
    PTP_CALLBACK_ENVIRON CallbackEnvironment;
};

PTP_POOL CreateThreadpool(void* reserved); // null when out of memory or no worker could start
// Starts workers until the pool has at least `minimum`; false when a thread cannot be started.
BOOL SetThreadpoolThreadMinimum(PTP_POOL pool, DWORD minimum);
void SetThreadpoolThreadMaximum(PTP_POOL pool, DWORD maximum);
// Stops the workers at their next wait (items still queued are dropped, not run), waits for
// them, and frees the pool.
void CloseThreadpool(PTP_POOL pool);

// A record whose version already reads 3 keeps the extended form (priority normal, size 64).
void InitializeThreadpoolEnvironment(PTP_CALLBACK_ENVIRON environment);
void DestroyThreadpoolEnvironment(PTP_CALLBACK_ENVIRON environment);
void SetThreadpoolCallbackPool(PTP_CALLBACK_ENVIRON environment, PTP_POOL pool);
void SetThreadpoolCallbackCleanupGroup(PTP_CALLBACK_ENVIRON environment, PTP_CLEANUP_GROUP group,
                                       PTP_CLEANUP_GROUP_CANCEL_CALLBACK cancel);
void SetThreadpoolCallbackRunsLong(PTP_CALLBACK_ENVIRON environment);
void SetThreadpoolCallbackLibrary(PTP_CALLBACK_ENVIRON environment, void* library);
void SetThreadpoolCallbackPriority(PTP_CALLBACK_ENVIRON environment, DWORD priority);

// A null environment runs the work on the process's default pool.
PTP_WORK CreateThreadpoolWork(PTP_WORK_CALLBACK callback, void* context, PTP_CALLBACK_ENVIRON environment);
// Queues one run of the work's callback.
void SubmitThreadpoolWork(PTP_WORK work);
// Waits until everything submitted to the work's pool (not only this work) has run. Pending
// callbacks are not cancelled.
void WaitForThreadpoolWorkCallbacks(PTP_WORK work, BOOL cancelPending);
void CloseThreadpoolWork(PTP_WORK work); // the work must not be queued any more

PTP_CLEANUP_GROUP CreateThreadpoolCleanupGroup();
void CloseThreadpoolCleanupGroup(PTP_CLEANUP_GROUP group);
void CloseThreadpoolCleanupGroupMembers(PTP_CLEANUP_GROUP group, BOOL cancelPending, void* cleanupContext);

// The default pool (started on first use; never closed).
PTP_POOL wpl_GetDefaultThreadpool();

// Not offered.
void* CreateThreadpoolTimer(void* callback, void* context, PTP_CALLBACK_ENVIRON environment);
BOOL IsThreadpoolTimerSet(void* timer);
void* CreateThreadpoolIo(HANDLE file, void* callback, void* context, PTP_CALLBACK_ENVIRON environment);
void* CreateThreadpoolWait(void* callback, void* context, PTP_CALLBACK_ENVIRON environment);
BOOL CallbackMayRunLong(PTP_CALLBACK_INSTANCE instance);
BOOL TrySubmitThreadpoolCallback(PTP_SIMPLE_CALLBACK callback, void* context, PTP_CALLBACK_ENVIRON environment);
void CloseThreadpoolTimer(void* timer);
void SetThreadpoolTimer(void* timer, FILETIME* due, DWORD period, DWORD window);
void WaitForThreadpoolTimerCallbacks(void* timer, BOOL cancelPending);
void CloseThreadpoolIo(void* io);
void StartThreadpoolIo(void* io);
void CancelThreadpoolIo(void* io);
void WaitForThreadpoolIoCallbacks(void* io, BOOL cancelPending);
void CloseThreadpoolWait(void* wait);
void SetThreadpoolWait(void* wait, HANDLE handle, FILETIME* timeout);
void WaitForThreadpoolWaitCallbacks(void* wait, BOOL cancelPending);
void SetEventWhenCallbackReturns(PTP_CALLBACK_INSTANCE instance, HANDLE event);
void ReleaseSemaphoreWhenCallbackReturns(PTP_CALLBACK_INSTANCE instance, HANDLE semaphore, DWORD count);
void ReleaseMutexWhenCallbackReturns(PTP_CALLBACK_INSTANCE instance, HANDLE mutex);
void LeaveCriticalSectionWhenCallbackReturns(PTP_CALLBACK_INSTANCE instance, void* section);
void FreeLibraryWhenCallbackReturns(PTP_CALLBACK_INSTANCE instance, HMODULE library);
void DisassociateCurrentThreadFromCallback(PTP_CALLBACK_INSTANCE instance);
void wpl_pool_dummy();
