#pragma once
// Critical sections: recursive locks embedded in their owner's record, on an atomic lock count
// with a POSIX semaphore that waiters sleep on. An entering thread first spins for the section's
// spin count (never on a machine with one processor).

#include "RDP/portability/WinTypes.h"

#include <semaphore.h>

struct CRITICAL_SECTION {
    void* DebugInfo;     // always null
    LONG LockCount;      // -1 free; else the threads holding or waiting, minus one (atomic)
    LONG RecursionCount; // entries of the owner
    ULONG_PTR OwningThread; // the owner's GetCurrentThreadId, 0 when free (atomic)
    sem_t* LockSemaphore;
    ULONG SpinCount;
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
BOOL InitializeCriticalSectionEx(CRITICAL_SECTION* section, DWORD spinCount, DWORD flags);
BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* section, DWORD spinCount);
DWORD SetCriticalSectionSpinCount(CRITICAL_SECTION* section, DWORD spinCount); // the previous one
void EnterCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
// By the owner only, once per entry.
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
