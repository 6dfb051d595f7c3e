#include "RDP/portability/WinHandle.h"
#include "RDP/portability/WinSynch.h"
#include "RDP/portability/WinThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr DWORD kBound = 10000;

DWORD addOne(void* parameter)
{
    ++*static_cast<int*>(parameter);
    return 7;
}

} // namespace

TEST(WinThread, CreateAndWaitJoins)
{
    int value = 41;
    HANDLE thread = CreateThread(nullptr, 0, addOne, &value, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(value, 42); // the wait orders the thread's write before this read
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0); // an ended thread stays signalled
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
}

TEST(WinThread, SuspendedThreadStartsOnResume)
{
    int value = 0;
    HANDLE thread = CreateThread(nullptr, 256 * 1024, addOne, &value, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED); // never started: nothing to wait for
    EXPECT_EQ(ResumeThread(thread), 0u);
    EXPECT_EQ(ResumeThread(thread), 0u);
    EXPECT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
    EXPECT_EQ(value, 1);
    CloseHandle(thread);
    int unknown = 0;
    EXPECT_EQ(ResumeThread(&unknown), 0xFFFFFFFFu);
    EXPECT_FALSE(TerminateThread(&unknown, 0));
}

TEST(WinThread, TimedWaitOnARunningThread)
{
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(
        nullptr, 0, [](void* event) -> DWORD { return WaitForSingleObject(event, kBound); }, release, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
    SetEvent(release);
    EXPECT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(release);
}

TEST(WinThread, ExitThreadEndsTheWait)
{
    HANDLE thread = CreateThread(nullptr, 0, [](void*) -> DWORD { ExitThread(3); }, nullptr, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST(WinThread, ClosingBeforeTheEndLeavesTheThreadRunning)
{
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE finished = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    struct Events {
        HANDLE release, finished;
    } events{release, finished};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* e = static_cast<Events*>(p);
            WaitForSingleObject(e->release, kBound);
            SetEvent(e->finished);
            return 0;
        },
        &events, 0, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    SetEvent(release);
    EXPECT_EQ(WaitForSingleObject(finished, kBound), WAIT_OBJECT_0);
    CloseHandle(release);
    CloseHandle(finished);
}

TEST(WinThread, ThreadLocalValuesArePerThread)
{
    DWORD index = TlsAlloc();
    ASSERT_NE(index, TLS_OUT_OF_INDEXES);
    int mine = 1;
    EXPECT_TRUE(TlsSetValue(index, &mine));
    void* seenElsewhere = &mine;
    int theirs = 2;
    void* theirsRead = nullptr;
    std::thread other([&] {
        seenElsewhere = TlsGetValue(index);
        TlsSetValue(index, &theirs);
        theirsRead = TlsGetValue(index);
    });
    other.join();
    EXPECT_EQ(seenElsewhere, nullptr);
    EXPECT_EQ(theirsRead, &theirs);
    EXPECT_EQ(TlsGetValue(index), &mine);
    EXPECT_TRUE(TlsFree(index));
}

TEST(WinThread, IdentitiesAreDistinctPerThread)
{
    DWORD mine = GetCurrentThreadId();
    EXPECT_EQ(GetCurrentThreadId(), mine);
    DWORD theirs = 0;
    std::thread other([&] { theirs = GetCurrentThreadId(); });
    other.join();
    EXPECT_NE(theirs, 0u);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(GetCurrentProcessId(), DWORD(getpid()));
}
