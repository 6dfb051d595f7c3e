/*
 * Implements recursive locks in which LockCount decides who gets in. Moving it from -1 to 0 takes
 * a free section; any other entry raises it, as a re-entry of the owner or as a waiter that then
 * sleeps on the semaphore. A final leave that finds waiters posts once and hands the section over
 * without the count passing through -1, so a newcomer cannot claim it in between. Initialization
 * must succeed before the first entry.
 */
#include "RDP/portability/WinCriticalSection.h"
#include "RDP/portability/WinLog.h"

#include "RDP/portability/WinSysInfo.h"
#include "RDP/portability/WinThread.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sched.h>

namespace {

// Relaxed order is enough, as the test only asks whether the caller itself stored its id;
// LockCount and the semaphore order the protected data.
ULONG_PTR owner(const CRITICAL_SECTION* section) { return __atomic_load_n(&section->OwningThread, __ATOMIC_RELAXED); }

void takeOwnership(CRITICAL_SECTION* section, ULONG_PTR caller)
{
    section->RecursionCount = 1;
    __atomic_store_n(&section->OwningThread, caller, __ATOMIC_RELAXED);
}

bool claimFree(CRITICAL_SECTION* section)
{
    LONG expected = -1;
    return __atomic_compare_exchange_n(&section->LockCount, &expected, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

ULONG effectiveSpinCount(DWORD spinCount)
{
    // The processor count is read once, on the first call. With a single processor the holder
    // cannot run while another thread spins.
    static const DWORD processors = [] {
        SYSTEM_INFO info;
        GetNativeSystemInfo(&info);
        return info.dwNumberOfProcessors;
    }();
    return processors < 2 ? 0 : spinCount;
}

void waitForTurn(sem_t* semaphore)
{
    // A signal can interrupt the wait. Returning then would enter the section without a post, so
    // it waits again.
    while (sem_wait(semaphore) != 0 && errno == EINTR) {
    }
}

} // namespace

void InitializeCriticalSection(CRITICAL_SECTION* section) { InitializeCriticalSectionEx(section, 0, 0); }

BOOL InitializeCriticalSectionEx(CRITICAL_SECTION* section, DWORD spinCount, DWORD flags)
{
    if (flags) wpl_log("hrdp.portability", kYLogLevelDebug, "warning: InitializeCriticalSectionEx Flags unimplemented\n");
    section->DebugInfo = nullptr;
    section->LockCount = -1;
    section->RecursionCount = 0;
    section->OwningThread = 0;
    section->SpinCount = effectiveSpinCount(spinCount);
    section->LockSemaphore = static_cast<sem_t*>(std::malloc(sizeof(sem_t)));
    if (!section->LockSemaphore || sem_init(section->LockSemaphore, 0, 0) != 0) {
        std::free(section->LockSemaphore);
        section->LockSemaphore = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* section, DWORD spinCount)
{
    return InitializeCriticalSectionEx(section, spinCount, 0);
}

DWORD SetCriticalSectionSpinCount(CRITICAL_SECTION* section, DWORD spinCount)
{
    DWORD previous = section->SpinCount;
    section->SpinCount = effectiveSpinCount(spinCount);
    return previous;
}

void EnterCriticalSection(CRITICAL_SECTION* section)
{
    // A free section is taken at once, with one compare-and-exchange.
    if (claimFree(section)) {
        takeOwnership(section, GetCurrentThreadId());
        return;
    }
    ULONG_PTR caller = GetCurrentThreadId();
    if (section->SpinCount) {
        // Checked before the loop, or a re-entering owner would spin on a section that only it can
        // free.
        if (owner(section) == caller) {
            ++section->RecursionCount;
            __atomic_add_fetch(&section->LockCount, 1, __ATOMIC_SEQ_CST);
            return;
        }
        for (ULONG spins = section->SpinCount; spins > 0; --spins) {
            // Others already sleep on the section: queue behind them instead of spinning.
            if (__atomic_load_n(&section->LockCount, __ATOMIC_RELAXED) > 0) break;
            if (claimFree(section)) {
                takeOwnership(section, caller);
                return;
            }
            sched_yield();
        }
    }
    // The addition joins the queue and tests in one step. A result of 0 means the section was free
    // and is now taken; with one holder it gives 1, and the caller sleeps unless it is the owner.
    if (__atomic_add_fetch(&section->LockCount, 1, __ATOMIC_SEQ_CST) != 0) {
        if (owner(section) == caller) {
            ++section->RecursionCount;
            return;
        }
        waitForTurn(section->LockSemaphore);
    }
    takeOwnership(section, caller);
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section)
{
    ULONG_PTR caller = GetCurrentThreadId();
    if (claimFree(section)) {
        takeOwnership(section, caller);
        return TRUE;
    }
    // Only the owner raises the count here. A failed try leaves it alone, since a raised count
    // would be taken for a waiter.
    if (owner(section) == caller) {
        ++section->RecursionCount;
        __atomic_add_fetch(&section->LockCount, 1, __ATOMIC_SEQ_CST);
        return TRUE;
    }
    return FALSE;
}

void LeaveCriticalSection(CRITICAL_SECTION* section)
{
    if (--section->RecursionCount > 0) {
        __atomic_sub_fetch(&section->LockCount, 1, __ATOMIC_SEQ_CST);
        return;
    }
    // Cleared before the count drops: after that another thread may own the section, and a late
    // store would erase its id.
    __atomic_store_n(&section->OwningThread, ULONG_PTR(0), __ATOMIC_RELAXED);
    // With one waiter the count goes from 1 to 0 and one post wakes it; with none it goes from 0
    // to -1, which is free.
    if (__atomic_sub_fetch(&section->LockCount, 1, __ATOMIC_SEQ_CST) >= 0) sem_post(section->LockSemaphore);
}

void DeleteCriticalSection(CRITICAL_SECTION* section)
{
    // No thread may hold the section or wait on it here, as destroying a semaphore with sleepers
    // is undefined.
    section->LockCount = -1;
    section->SpinCount = 0;
    section->OwningThread = 0;
    if (section->LockSemaphore) {
        sem_destroy(section->LockSemaphore);
        std::free(section->LockSemaphore);
        section->LockSemaphore = nullptr;
    }
}
