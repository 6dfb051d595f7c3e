#pragma once
// Holds a synchronised container's lock for one operation (nothing for an unsynchronised one):
// the mutex handle of the list-like families or the critical section of the others.

#include "RDP/portability/WinCriticalSection.h"
#include "RDP/portability/WinSynch.h"
#include "RDP/portability/WinTypes.h"

class CollectionHold {
public:
    CollectionHold(HANDLE mutex, BOOL synchronized) : mutex_(synchronized ? mutex : nullptr)
    {
        if (mutex_) WaitForSingleObject(mutex_, INFINITE);
    }
    CollectionHold(CRITICAL_SECTION* section, BOOL synchronized) : section_(synchronized ? section : nullptr)
    {
        if (section_) EnterCriticalSection(section_);
    }
    ~CollectionHold()
    {
        if (mutex_) ReleaseMutex(mutex_);
        if (section_) LeaveCriticalSection(section_);
    }
    CollectionHold(const CollectionHold&) = delete;
    CollectionHold& operator=(const CollectionHold&) = delete;

private:
    HANDLE mutex_ = nullptr;
    CRITICAL_SECTION* section_ = nullptr;
};
