/*
 * Exercises events, semaphores, mutexes, critical sections, slim locks and one-time initialisation
 * through their public calls, with real threads and a socket pair. A wait of zero milliseconds
 * serves as a probe of an object's state, but on a semaphore or mutex a successful probe also
 * takes it, so the order of the checks matters. Worker threads report through counters or plain
 * variables that the test reads after joining them or after the wait under test. Each test creates
 * its own objects, and handles not held by the small RAII wrapper are closed by hand.
 */
#include "RDP/portability/WinCriticalSection.h"
#include "RDP/portability/WinHandle.h"
#include "RDP/portability/WinSynch.h"
#include "RDP/portability/WinThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A test-long bound on waits that should end at once; a hang fails instead of blocking CI.
constexpr DWORD kBound = 10000;

// Closes the event when the test's scope ends, also when a failed ASSERT returns early. Don't copy
// it: both copies would close the same handle.
struct EventHandle {
    EventHandle() : handle(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~EventHandle() { CloseHandle(handle); }
    HANDLE handle;
};

} // namespace

TEST(WinSynchEvent, SetTwiceResetOnceLeavesItClear)
{
    EventHandle event;
    ASSERT_NE(event.handle, nullptr);
    EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_TIMEOUT);
    EXPECT_FALSE(ResetEvent(event.handle)); // not signalled
    EXPECT_TRUE(SetEvent(event.handle));
    // The second set must not need a second reset: a single ResetEvent below has to clear both.
    EXPECT_TRUE(SetEvent(event.handle));
    EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_OBJECT_0); // manual reset: stays set
    EXPECT_TRUE(ResetEvent(event.handle));
    EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_TIMEOUT);
}

TEST(WinSynchEvent, DescriptorPollsTogetherWithASocket)
{
    EventHandle event;
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    // The event's descriptor sits beside the socket in one array, so a caller's own poll loop can
    // serve both. Neither is ready yet, hence the 0 from the first poll.
    pollfd set[2] = {{GetEventFileDescriptor(event.handle), POLLIN, 0}, {sockets[0], POLLIN, 0}};
    EXPECT_EQ(poll(set, 2, 0), 0);
    ASSERT_EQ(write(sockets[1], "x", 1), 1);
    // poll returns the number of ready entries: 1 here for the socket alone, then 2 once the event
    // is set, because the byte is still unread.
    EXPECT_EQ(poll(set, 2, int(kBound)), 1);
    EXPECT_FALSE(set[0].revents & POLLIN);
    EXPECT_TRUE(set[1].revents & POLLIN);
    SetEvent(event.handle);
    EXPECT_EQ(poll(set, 2, int(kBound)), 2);
    EXPECT_TRUE(set[0].revents & POLLIN);

    // An event over the socket is signalled while the socket has data, and leaves it open.
    HANDLE attached = CreateFileDescriptorEventA(nullptr, TRUE, FALSE, sockets[0]);
    // Signalled by the byte written above. The wait must leave that byte in the socket, as the
    // read further down expects it.
    EXPECT_EQ(WaitForSingleObject(attached, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(SetEvent(attached));
    EXPECT_EQ(GetEventFileDescriptor(attached), sockets[0]);
    EXPECT_TRUE(CloseHandle(attached));
    char byte;
    // Succeeds only if closing the attached event left the socket open and its data untouched.
    EXPECT_EQ(read(sockets[0], &byte, 1), 1);
    close(sockets[0]);
    close(sockets[1]);
    // The address of a local stands in for a handle that was never registered.
    int unknown = 0;
    EXPECT_EQ(GetEventFileDescriptor(&unknown), -1);
}

TEST(WinSynchEvent, SetOnAnotherThreadWakesTheWait)
{
    EventHandle event;
    int written = 0; // plain: the wait must order the setter's write before the read
    std::thread setter([&] {
        written = 42;
        SetEvent(event.handle);
    });
    // EXPECT rather than ASSERT, since returning early would destroy a joinable std::thread and
    // terminate the whole test program.
    EXPECT_EQ(WaitForSingleObject(event.handle, kBound), WAIT_OBJECT_0);
    EXPECT_EQ(written, 42);
    setter.join();
}

TEST(WinSynchEvent, ShortWaitTimesOut)
{
    EventHandle event;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(event.handle, 30), WAIT_TIMEOUT);
    // Only the lower bound is checked; a loaded machine may wake the thread much later than 30 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(WinSynchWaitMultiple, LowestReadyIndexTimeoutAndWrongKinds)
{
    EventHandle first, second;
    HANDLE both[] = {first.handle, second.handle};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(second.handle);
    // The result is WAIT_OBJECT_0 plus the array index, so 1 means the second handle.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), 1u);
    SetEvent(first.handle);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), 0u);

    HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 10, nullptr);
    HANDLE mixed[] = {second.handle, semaphore};
    // Both entries are ready and index 0 wins. The semaphore's single unit must stay untaken,
    // which the wait after the reset proves by returning 1.
    EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), 0u);
    ResetEvent(second.handle);
    EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), 1u); // takes the unit
    EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), WAIT_TIMEOUT);

    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, [](void*) -> DWORD { return 0; }, nullptr, 0, nullptr);
    // The first event is still signalled, so these waits could succeed on index 0. WAIT_FAILED
    // shows that an unsupported kind fails the whole wait even behind a ready handle.
    HANDLE withMutex[] = {first.handle, mutex};
    HANDLE withThread[] = {first.handle, thread};
    EXPECT_EQ(WaitForMultipleObjects(2, withMutex, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(2, withThread, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(0, both, FALSE, 0), WAIT_FAILED);
    int unknown = 0;
    HANDLE withUnknown[] = {first.handle, &unknown};
    EXPECT_EQ(WaitForMultipleObjects(2, withUnknown, FALSE, 0), WAIT_FAILED);
    // A thread handle is refused in an array but can be waited on alone; this also lets the thread
    // end before its handle is closed.
    EXPECT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
    for (HANDLE h : {semaphore, mutex, thread}) EXPECT_TRUE(CloseHandle(h));
}

TEST(WinSynchSemaphore, CountOfTwoSatisfiesTwoWaits)
{
    HANDLE semaphore = CreateSemaphoreA(nullptr, 2, 2, nullptr);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    // The count is 0 here and the stated maximum is 2, so this also shows that the maximum is not
    // enforced.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 100000, nullptr)); // far beyond what a pipe would hold
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 0, nullptr));
    EventHandle event;
    // An event is a registered handle too, but of the wrong kind, and must be refused.
    EXPECT_FALSE(ReleaseSemaphore(event.handle, 1, nullptr));
    EXPECT_TRUE(CloseHandle(semaphore));
}

TEST(WinSynchSemaphore, ContendingWaitersTakeEveryUnitOnce)
{
    // Starts at zero, so waiters can proceed only on units released below: 4 threads times 50
    // waits match the 200 releases exactly.
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1000, nullptr);
    std::atomic<int> taken{0};
    std::vector<std::thread> waiters;
    for (int t = 0; t < 4; ++t)
        waiters.emplace_back([&] {
            // A wait that times out is simply not counted, so a lost unit shows up as a total
            // below 200 instead of a hang.
            for (int i = 0; i < 50; ++i)
                if (WaitForSingleObject(semaphore, kBound) == WAIT_OBJECT_0) ++taken;
        });
    for (int i = 0; i < 200; ++i) ReleaseSemaphore(semaphore, 1, nullptr);
    for (auto& w : waiters) w.join();
    EXPECT_EQ(taken.load(), 200);
    // No unit may be left over; together with the total this rules out both lost and doubled
    // units.
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    CloseHandle(semaphore);
}

TEST(WinSynchMutex, ExcludesAndChecksKinds)
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_NE(mutex, nullptr);
    // The mutex was created unowned, so even an unbounded wait returns at once.
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    // The attempt comes from a second thread while this one holds the mutex, and its short bound
    // makes the expected time-out cheap.
    std::thread other([&] { EXPECT_EQ(WaitForSingleObject(mutex, 20), WAIT_TIMEOUT); });
    other.join();
    EXPECT_TRUE(ReleaseMutex(mutex));
    EventHandle event;
    EXPECT_FALSE(ReleaseMutex(event.handle));
    int unknown = 0;
    EXPECT_FALSE(ReleaseMutex(&unknown));
    EXPECT_TRUE(CloseHandle(mutex));
}

TEST(WinCriticalSection, RecursiveOwnerMustLeaveAsOftenAsItEntered)
{
    CRITICAL_SECTION section;
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&section, 4000));
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    // Trying from the owning thread succeeds and counts as an entry: two enters and one try give
    // the depth of 3 checked next.
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    EXPECT_EQ(section.RecursionCount, 3);
    // Probes from another thread, because the owner's own attempt would succeed by recursion. A
    // successful probe leaves again, so the section's state is unchanged afterwards.
    auto tryFromOther = [&] {
        BOOL got = FALSE;
        std::thread other([&] {
            got = TryEnterCriticalSection(&section);
            if (got) LeaveCriticalSection(&section);
        });
        other.join();
        return got;
    };
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    // Two of three entries are undone, so the depth is still 1 and others stay locked out.
    EXPECT_FALSE(tryFromOther());
    LeaveCriticalSection(&section);
    EXPECT_TRUE(tryFromOther());
    // A LockCount of -1 marks a section that nobody holds.
    EXPECT_EQ(section.LockCount, -1);
    DeleteCriticalSection(&section);
}

TEST(WinCriticalSection, ExcludesEightContendingThreads)
{
    // Runs the same contention without spinning and with a spin count of 4000.
    for (DWORD spins : {0u, 4000u}) {
        CRITICAL_SECTION section;
        InitializeCriticalSectionAndSpinCount(&section, spins);
        long counter = 0; // plain: only the section guards it (ThreadSanitizer checks)
        int inside = 0;
        bool overlapped = false;
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 2000; ++i) {
                    EnterCriticalSection(&section);
                    // Counted on the outer entry only, so the nested entry below does not look
                    // like an overlap. Both variables are plain and rely on the section, like the
                    // counter.
                    if (++inside != 1) overlapped = true;
                    ++counter;
                    if (i % 3 == 0) { // recursion under contention
                        EnterCriticalSection(&section);
                        ++counter;
                        LeaveCriticalSection(&section);
                    }
                    --inside;
                    LeaveCriticalSection(&section);
                }
            });
        for (auto& t : threads) t.join();
        EXPECT_FALSE(overlapped);
        // i % 3 == 0 holds for 0, 3, ... 1998, which is 667 values, so each thread adds 2000 + 667
        // and the total is 21336.
        EXPECT_EQ(counter, 8 * (2000 + 667));
        EXPECT_EQ(section.LockCount, -1);
        DeleteCriticalSection(&section);
    }
}

TEST(WinSynchSRWLock, ExclusiveAndShared)
{
    SRWLOCK lock = SRWLOCK_INIT;
    AcquireSRWLockShared(&lock);
    EXPECT_TRUE(TryAcquireSRWLockShared(&lock));
    EXPECT_FALSE(TryAcquireSRWLockExclusive(&lock));
    ReleaseSRWLockShared(&lock);
    // Each shared acquisition needs its own release; the exclusive attempt below succeeds only
    // after both are gone.
    ReleaseSRWLockShared(&lock);
    EXPECT_TRUE(TryAcquireSRWLockExclusive(&lock));
    std::thread other([&] { EXPECT_FALSE(TryAcquireSRWLockShared(&lock)); });
    other.join();
    ReleaseSRWLockExclusive(&lock);

    SRWLOCK initialised;
    InitializeSRWLock(&initialised);
    long value = 0;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                AcquireSRWLockExclusive(&initialised);
                ++value;
                ReleaseSRWLockExclusive(&initialised);
            }
        });
    for (auto& w : writers) w.join();
    // The increment is not atomic, so writers overlapping in the lock could lose updates and end
    // below 4000.
    EXPECT_EQ(value, 4000);
}

TEST(WinSynchInitOnce, RunsTheCallbackOnceAndRetriesAFailure)
{
    INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    // Static, so that the lambdas can use it without a capture; only captureless lambdas convert
    // to the PINIT_ONCE_FN pointer. Being static it outlives a run, hence the reset.
    static std::atomic<int> calls;
    calls = 0;
    auto callback = [](INIT_ONCE*, void* parameter, void** context) -> BOOL {
        ++calls;
        *context = parameter;
        return TRUE;
    };
    int payload = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            void* context = nullptr;
            EXPECT_TRUE(InitOnceExecuteOnce(&once, callback, &payload, &context));
            // All eight callers must receive the stored context, not just the one whose call ran
            // the callback.
            EXPECT_EQ(context, &payload);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(calls.load(), 1);

    INIT_ONCE failing;
    InitOnceInitialize(&failing);
    auto fails = [](INIT_ONCE*, void*, void**) -> BOOL {
        ++calls;
        return FALSE;
    };
    EXPECT_FALSE(InitOnceExecuteOnce(&failing, fails, nullptr, nullptr));
    EXPECT_FALSE(InitOnceExecuteOnce(&failing, fails, nullptr, nullptr));
    // One successful call plus two failing ones: the second failure ran the callback again,
    // because the first left the record uninitialised.
    EXPECT_EQ(calls.load(), 3);
    // After two failures the same record can still be completed by a callback that succeeds.
    EXPECT_TRUE(InitOnceExecuteOnce(&failing, callback, &payload, nullptr));

    BOOL pending = TRUE;
    // On a finished record the check succeeds and reports nothing pending. On the fresh one below
    // it returns 0, as there is no result to hand out.
    EXPECT_TRUE(InitOnceBeginInitialize(&once, INIT_ONCE_CHECK_ONLY, &pending, nullptr));
    EXPECT_FALSE(pending);
    INIT_ONCE fresh = INIT_ONCE_STATIC_INIT;
    EXPECT_FALSE(InitOnceBeginInitialize(&fresh, INIT_ONCE_CHECK_ONLY, &pending, nullptr));
}

TEST(WinSynchStubs, ReportFailureForWorkTheyDoNotDo)
{
    EventHandle event;
    // Signalled on purpose: a working wait would return WAIT_OBJECT_0, so WAIT_FAILED can only
    // come from the stub.
    SetEvent(event.handle);
    EXPECT_EQ(WaitForSingleObjectEx(event.handle, 0, FALSE), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjectsEx(1, &event.handle, FALSE, 0, FALSE), WAIT_FAILED);
    EXPECT_EQ(SignalObjectAndWait(event.handle, event.handle, 0, FALSE), WAIT_FAILED);
    EXPECT_FALSE(CreateProcessA("/bin/true", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(TerminateProcess(nullptr, 0));
    EXPECT_EQ(SuspendThread(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(CreateWaitableTimerExA(nullptr, nullptr, 0, 0), nullptr);
    EXPECT_FALSE(SetWaitableTimer(nullptr, nullptr, 0, nullptr, nullptr, FALSE));
    EXPECT_FALSE(WaitOnAddress(nullptr, nullptr, 0, 0));
    EXPECT_EQ(OpenEventA(0, FALSE, "name"), nullptr);
}
