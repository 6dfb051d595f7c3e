/*
 * Runs submitted work on a pool's worker threads. SubmitThreadpoolWork raises the completion count
 * and queues an item; a worker takes it, runs the callback and lowers the count, and
 * WaitForThreadpoolWorkCallbacks waits for that count. Workers wait on the terminate event and the
 * queue's event together, so closing a pool sets the first, joins the threads and only then frees
 * what they share. Work without a pool of its own goes to a default pool built on first use.
 */
#include "RDP/portability/WinThreadPool.h"
#include "RDP/portability/WinLog.h"

#include "RDP/portability/WinHandle.h"
#include "RDP/portability/WinSynch.h"
#include "RDP/portability/WinThread.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Loops until the terminate event is set or the wait fails, as any result but index 1 ends it. A
// callback already running is always finished first.
DWORD worker(void* parameter)
{
    auto* pool = static_cast<TP_POOL*>(parameter);
    const HANDLE events[2] = {pool->TerminateEvent, Queue_Event(pool->PendingQueue)};
    // The lowest ready index wins: once the pool closes, workers stop even with items queued.
    while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        auto* item = static_cast<TP_CALLBACK_INSTANCE*>(Queue_Dequeue(pool->PendingQueue));
        if (!item) continue; // another worker took it
        TP_WORK* work = item->Work;
        work->Callback(item, work->Context, work);
        // Signalled only after the callback has returned, so a zero count means that no callback
        // is still running. The work is not touched after this point, because a waiter may free it
        // at once; the item belongs to this worker.
        CountdownEvent_Signal(pool->WorkComplete, 1);
        free(item);
    }
    return 0;
}

bool startWorker(TP_POOL* pool)
{
    HANDLE thread = CreateThread(nullptr, 0, worker, pool, 0, nullptr);
    if (!thread) return false;
    if (ArrayList_Add(pool->Threads, thread) < 0) {
        // Not listed, so nobody would join it: stop it through the pool's close instead.
        SetEvent(pool->TerminateEvent);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        return false;
    }
    return true;
}

// The event is manual-reset, so one call wakes all workers and stays set for those still busy.
// Must not run on one of the pool's own workers, which would wait for itself. The list keeps the
// closed handles, so it is fit only for freeing afterwards.
void stopWorkers(TP_POOL* pool)
{
    SetEvent(pool->TerminateEvent);
    for (int32_t i = ArrayList_Count(pool->Threads) - 1; i >= 0; i--) {
        HANDLE thread = ArrayList_GetItem(pool->Threads, i);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

// Call only after stopWorkers, since workers use the queue, the count and the event until they
// end. The pool itself must come from calloc, which rules out the static default pool.
void freePool(TP_POOL* pool)
{
    ArrayList_Free(pool->Threads);
    Queue_Free(pool->PendingQueue); // drops the items no worker ran
    CountdownEvent_Free(pool->WorkComplete);
    if (pool->TerminateEvent) CloseHandle(pool->TerminateEvent);
    free(pool);
}

// A non-null thread list marks a pool as set up. On false some workers may already be running, and
// CreateThreadpool stops them before it frees the pool.
bool initializePool(TP_POOL* pool)
{
    if (pool->Threads) return true;
    pool->Minimum = 0;
    pool->Maximum = 500;
    pool->Threads = ArrayList_New(TRUE);
    pool->PendingQueue = Queue_New(TRUE, -1, -1);
    pool->WorkComplete = CountdownEvent_New(0);
    pool->TerminateEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!pool->Threads || !pool->PendingQueue || !pool->WorkComplete || !pool->TerminateEvent) return false;
    // Items come from malloc in SubmitThreadpoolWork, so the queue must release the ones it drops
    // with free.
    pool->PendingQueue->object.fnFree = free;
    for (int i = 0; i < 4; i++) {
        if (!startWorker(pool)) return false;
    }
    return true;
}

TP_CALLBACK_ENVIRON& defaultEnvironment()
{
    // The language runs this initialiser once, even when several threads arrive together. If the
    // pool cannot start, Pool stays null for the rest of the process, with no second attempt.
    static TP_CALLBACK_ENVIRON* environment = [] {
        // Static storage starts zeroed: initializePool finds no thread list, and the environment's
        // version 0 becomes 1.
        static TP_POOL pool{};
        static TP_CALLBACK_ENVIRON record{};
        InitializeThreadpoolEnvironment(&record);
        if (initializePool(&pool)) record.Pool = &pool;
        return &record;
    }();
    return *environment;
}

// The pool is looked up at each submission and wait, not fixed when the work is created. The
// environment must therefore outlive the work and keep its pool between submitting and waiting.
// Null when the default pool is needed but did not start.
PTP_POOL poolOf(const TP_WORK* work)
{
    const TP_CALLBACK_ENVIRON* environment = work->CallbackEnvironment;
    return environment && environment->Pool ? environment->Pool : defaultEnvironment().Pool;
}

} // namespace

PTP_POOL CreateThreadpool(void*)
{
    // Zeroed memory matters, because initializePool takes a non-null Threads for a finished pool.
    auto* pool = static_cast<TP_POOL*>(calloc(1, sizeof(TP_POOL)));
    if (!pool) return nullptr;
    if (!initializePool(pool)) {
        if (pool->Threads) stopWorkers(pool);
        freePool(pool);
        return nullptr;
    }
    return pool;
}

BOOL SetThreadpoolThreadMinimum(PTP_POOL pool, DWORD minimum)
{
    pool->Minimum = LONG(minimum);
    // Workers already running count: with 4 of them a minimum of 6 starts two more, and a minimum
    // of 2 starts and stops none.
    while (ArrayList_Count(pool->Threads) < pool->Minimum) {
        if (!startWorker(pool)) return FALSE;
    }
    return TRUE;
}

void SetThreadpoolThreadMaximum(PTP_POOL pool, DWORD maximum) { pool->Maximum = LONG(maximum); }

void CloseThreadpool(PTP_POOL pool)
{
    // The default pool lies in static storage and is shared by the whole process, so a request to
    // close it is ignored.
    if (!pool || pool == defaultEnvironment().Pool) return;
    stopWorkers(pool);
    freePool(pool);
}

void InitializeThreadpoolEnvironment(PTP_CALLBACK_ENVIRON environment)
{
    // The version is read before anything is written, so the caller must have set it. Any value
    // but 3 becomes 1, and the last two fields are then left alone because a version-1 record ends
    // before them.
    const bool extended = environment->Version == 3;
    environment->Version = extended ? 3 : 1;
    environment->Pool = nullptr;
    environment->CleanupGroup = nullptr;
    environment->CleanupGroupCancelCallback = nullptr;
    environment->RaceDll = nullptr;
    environment->ActivationContext = nullptr;
    environment->FinalizationCallback = nullptr;
    environment->Flags = 0;
    if (extended) {
        environment->CallbackPriority = TP_CALLBACK_PRIORITY_NORMAL;
        environment->Size = 64;
    }
}

void DestroyThreadpoolEnvironment(PTP_CALLBACK_ENVIRON) {}
// Also affects work already created with this environment, from its next submission on.
void SetThreadpoolCallbackPool(PTP_CALLBACK_ENVIRON environment, PTP_POOL pool) { environment->Pool = pool; }

void SetThreadpoolCallbackCleanupGroup(PTP_CALLBACK_ENVIRON environment, PTP_CLEANUP_GROUP group,
                                       PTP_CLEANUP_GROUP_CANCEL_CALLBACK cancel)
{
    environment->CleanupGroup = group;
    environment->CleanupGroupCancelCallback = cancel;
}

void SetThreadpoolCallbackRunsLong(PTP_CALLBACK_ENVIRON environment) { environment->Flags |= 1; }
void SetThreadpoolCallbackLibrary(PTP_CALLBACK_ENVIRON, void*) {}
void SetThreadpoolCallbackPriority(PTP_CALLBACK_ENVIRON, DWORD) {}

PTP_WORK CreateThreadpoolWork(PTP_WORK_CALLBACK callback, void* context, PTP_CALLBACK_ENVIRON environment)
{
    if (!environment) {
        environment = &defaultEnvironment();
        if (!environment->Pool) return nullptr; // the default pool could not start
    }
    auto* work = static_cast<TP_WORK*>(calloc(1, sizeof(TP_WORK)));
    if (!work) return nullptr;
    work->Callback = callback;
    work->Context = context;
    // Only the pointer is kept, so the environment must stay alive until the work's last
    // submission has been waited for.
    work->CallbackEnvironment = environment;
    return work;
}

// Each call makes an item of its own, so submitting one work three times raises the count by 3 and
// runs the callback three times. Without a pool or memory nothing is queued and the count is
// unchanged.
void SubmitThreadpoolWork(PTP_WORK work)
{
    PTP_POOL pool = poolOf(work);
    auto* item = static_cast<TP_CALLBACK_INSTANCE*>(malloc(sizeof(TP_CALLBACK_INSTANCE)));
    if (!pool || !item) {
        free(item);
        return;
    }
    item->Work = work;
    // Counted before queuing, because a worker could otherwise finish the item and signal before
    // it was counted. If queuing fails, the count is taken back below.
    CountdownEvent_AddCount(pool->WorkComplete, 1);
    if (!Queue_Enqueue(pool->PendingQueue, item)) {
        CountdownEvent_Signal(pool->WorkComplete, 1);
        free(item);
    }
}

// Must not be called from a callback of the same pool: its own item is counted until it returns,
// so the wait would never end. Submissions by others to the pool prolong the wait.
void WaitForThreadpoolWorkCallbacks(PTP_WORK work, BOOL)
{
    PTP_POOL pool = poolOf(work);
    if (!pool || WaitForSingleObject(CountdownEvent_WaitHandle(pool->WorkComplete), INFINITE) != WAIT_OBJECT_0) {
        wpl_log("hrdp.portability", kYLogLevelDebug, "WaitForThreadpoolWorkCallbacks: error waiting on work completion\n");
    }
}

// Queued items point to the work, so wait for them first. The environment stays with the caller.
void CloseThreadpoolWork(PTP_WORK work) { free(work); }

PTP_CLEANUP_GROUP CreateThreadpoolCleanupGroup() { return calloc(1, 8); }
void CloseThreadpoolCleanupGroup(PTP_CLEANUP_GROUP group) { free(group); }
void CloseThreadpoolCleanupGroupMembers(PTP_CLEANUP_GROUP, BOOL, void*) {}

// Null if the default pool could not start.
PTP_POOL wpl_GetDefaultThreadpool() { return defaultEnvironment().Pool; }

void* CreateThreadpoolTimer(void*, void*, PTP_CALLBACK_ENVIRON) { return nullptr; }
BOOL IsThreadpoolTimerSet(void*) { return FALSE; }
void* CreateThreadpoolIo(HANDLE, void*, void*, PTP_CALLBACK_ENVIRON) { return nullptr; }
void* CreateThreadpoolWait(void*, void*, PTP_CALLBACK_ENVIRON) { return nullptr; }
BOOL CallbackMayRunLong(PTP_CALLBACK_INSTANCE) { return FALSE; }
// FALSE tells the caller that the callback was not queued and will not run.
BOOL TrySubmitThreadpoolCallback(PTP_SIMPLE_CALLBACK, void*, PTP_CALLBACK_ENVIRON) { return FALSE; }
void CloseThreadpoolTimer(void*) {}
void SetThreadpoolTimer(void*, FILETIME*, DWORD, DWORD) {}
void WaitForThreadpoolTimerCallbacks(void*, BOOL) {}
void CloseThreadpoolIo(void*) {}
void StartThreadpoolIo(void*) {}
void CancelThreadpoolIo(void*) {}
void WaitForThreadpoolIoCallbacks(void*, BOOL) {}
void CloseThreadpoolWait(void*) {}
void SetThreadpoolWait(void*, HANDLE, FILETIME*) {}
void WaitForThreadpoolWaitCallbacks(void*, BOOL) {}
void SetEventWhenCallbackReturns(PTP_CALLBACK_INSTANCE, HANDLE) {}
void ReleaseSemaphoreWhenCallbackReturns(PTP_CALLBACK_INSTANCE, HANDLE, DWORD) {}
void ReleaseMutexWhenCallbackReturns(PTP_CALLBACK_INSTANCE, HANDLE) {}
void LeaveCriticalSectionWhenCallbackReturns(PTP_CALLBACK_INSTANCE, void*) {}
void FreeLibraryWhenCallbackReturns(PTP_CALLBACK_INSTANCE, HMODULE) {}
void DisassociateCurrentThreadFromCallback(PTP_CALLBACK_INSTANCE) {}
void wpl_pool_dummy() {}
