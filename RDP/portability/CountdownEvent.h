#pragma once
// A count with a manual-reset event that is signalled while the count is 0, so a thread can wait
// until every outstanding piece of work has been signalled.

#include "RDP/portability/WinTypes.h"

struct wCountdownEvent {
    DWORD count;
    HANDLE mutex;
    HANDLE event;
    DWORD initialCount;
};

wCountdownEvent* CountdownEvent_New(DWORD initialCount); // set when the count is 0; null on failure
void CountdownEvent_Free(wCountdownEvent* countdown);

void CountdownEvent_AddCount(wCountdownEvent* countdown, DWORD signalCount);
// True when this signal brought the count to exactly 0 and set the event.
BOOL CountdownEvent_Signal(wCountdownEvent* countdown, DWORD signalCount);
BOOL CountdownEvent_IsSet(wCountdownEvent* countdown);
HANDLE CountdownEvent_WaitHandle(wCountdownEvent* countdown);
DWORD CountdownEvent_CurrentCount(wCountdownEvent* countdown);
DWORD CountdownEvent_InitialCount(wCountdownEvent* countdown);
void CountdownEvent_Reset(wCountdownEvent* countdown, DWORD count); // sets only the initial count
