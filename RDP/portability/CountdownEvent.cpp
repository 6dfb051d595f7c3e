#include "RDP/portability/CountdownEvent.h"

#include "RDP/portability/WinHandle.h"
#include "RDP/portability/WinSynch.h"

#include <cstdlib>

wCountdownEvent* CountdownEvent_New(DWORD initialCount)
{
    auto* countdown = static_cast<wCountdownEvent*>(calloc(1, sizeof(wCountdownEvent)));
    if (!countdown) return nullptr;
    countdown->count = countdown->initialCount = initialCount;
    countdown->mutex = CreateMutexA(nullptr, FALSE, nullptr);
    countdown->event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!countdown->mutex || !countdown->event) {
        if (countdown->mutex) CloseHandle(countdown->mutex);
        if (countdown->event) CloseHandle(countdown->event);
        free(countdown);
        return nullptr;
    }
    if (initialCount == 0) SetEvent(countdown->event);
    return countdown;
}

void CountdownEvent_Free(wCountdownEvent* countdown)
{
    if (!countdown) return;
    CloseHandle(countdown->mutex);
    CloseHandle(countdown->event);
    free(countdown);
}

void CountdownEvent_AddCount(wCountdownEvent* countdown, DWORD signalCount)
{
    WaitForSingleObject(countdown->mutex, INFINITE);
    // The event is set exactly while the count is 0: only leaving 0 resets it.
    const bool wasZero = countdown->count == 0;
    countdown->count += signalCount;
    if (wasZero && countdown->count != 0) ResetEvent(countdown->event);
    ReleaseMutex(countdown->mutex);
}

BOOL CountdownEvent_Signal(wCountdownEvent* countdown, DWORD signalCount)
{
    WaitForSingleObject(countdown->mutex, INFINITE);
    const bool wasSet = countdown->count == 0; // the event is set exactly then
    const bool reachesZero = signalCount == countdown->count;
    countdown->count -= signalCount;
    BOOL status = FALSE;
    if (!wasSet && reachesZero) {
        SetEvent(countdown->event);
        status = TRUE;
    }
    ReleaseMutex(countdown->mutex);
    return status;
}

BOOL CountdownEvent_IsSet(wCountdownEvent* countdown)
{
    return WaitForSingleObject(countdown->event, 0) == WAIT_OBJECT_0;
}

HANDLE CountdownEvent_WaitHandle(wCountdownEvent* countdown) { return countdown->event; }
DWORD CountdownEvent_CurrentCount(wCountdownEvent* countdown) { return countdown->count; }
DWORD CountdownEvent_InitialCount(wCountdownEvent* countdown) { return countdown->initialCount; }
void CountdownEvent_Reset(wCountdownEvent* countdown, DWORD count) { countdown->initialCount = count; }
