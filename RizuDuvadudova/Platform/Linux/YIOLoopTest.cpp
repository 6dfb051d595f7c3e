/*
 * Drives a YIOLoop through its public interface and checks what reached the delegates, mostly by
 * running single iterations with runOnce(0) on the test's own thread. Small YObject targets record
 * their calls, while socket pairs, a pipe and polled objects serve as sources. Timer tests create
 * a FakeClock before the loop and move it by hand, so due times are exact. Further on, a recording
 * poller and a pending lookup are registered once in the shared class factory and take effect only
 * while their armed flags are set, so the other tests keep the real poller and have no lookup
 * service. Tests that run the loop on another thread join it before they read plain recorded data.
 */
#include "RizuDuvadudova/Platform/Linux/YIOLoop.h"

#include "RizuDuvadudova/MRunLoopSourcePoll.h"
#include "RizuDuvadudova/Platform/Linux/YSocketPollEpoll.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YWaitHandle.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using halvane::test::FakeClock;
using halvane::test::LogCapture;
using halvane::test::pumpUntil;

namespace {

// Target for performs and source events. Its vectors have no lock, so a test may read them only
// when it runs the loop itself or after it has joined the thread that ran it.
class Recorder : public YObject {
public:
    ~Recorder() override { ++destroyed; }
    void note(int value) { seen.push_back(value); }
    void postFromInside(YIOLoop* loop)
    {
        // The 0 marks the outer call and the 1 comes from the call it queues, so one runOnce that
        // leaves {0, 1} has served both.
        seen.push_back(0);
        loop->performSelector(YMakeSelector(this, &Recorder::note, 1), false);
    }
    void event(YObject* source, int32_t flags)
    {
        // Stored as a bare pointer, good for comparing identities only: the recorder does not keep
        // the source alive.
        sources.push_back(source);
        events.push_back(flags);
    }
    // Posted as the last perform, this ends run() from the loop's own thread after the calls
    // queued ahead of it.
    void stopLoop(YIOLoop* loop) { loop->stop(); }

    std::vector<int> seen;
    std::vector<YObject*> sources;
    std::vector<int32_t> events;
    static inline int destroyed = 0;
};

// A socket pair end as a watched descriptor.
class SocketSource : public YObject, public MRunLoopSourceNative {
    Y_IMPLEMENTS_INTERFACES()
public:
    // Takes over the descriptor: the destructor closes it, so nobody else may close it unless
    // forget() is called as well. Otherwise the same number would be closed twice, perhaps after
    // it had been given to another file.
    explicit SocketSource(int descriptor) : descriptor_(descriptor) {}
    ~SocketSource() override
    {
        if (descriptor_ >= 0) close(descriptor_);
    }
    // For a descriptor closed elsewhere.
    void forget() { descriptor_ = -1; }
    void* cast(YClassName name) const override
    {
        // Either interface name yields the MRunLoopSourceNative part of the object. With two base
        // classes that part has its own address, so the static_cast has to come before the pointer
        // turns into void*, where no further adjustment can happen.
        if (name == MRunLoopSourceNative::kClassName || name == MRunLoopSource::kClassName)
            return const_cast<MRunLoopSourceNative*>(static_cast<const MRunLoopSourceNative*>(this));
        return YObject::cast(name);
    }
    int32_t nativeDescriptor() const override { return descriptor_; }

private:
    int descriptor_;
};

struct SocketPair {
    SocketPair()
    {
        int ends[2];
        // An EXPECT, because the ASSERT macros return from the enclosing function and do not
        // compile in a constructor.
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        // Each end gets its own owner. Dropping a or b closes that end, unless a registration in a
        // loop still holds the object.
        a = YMake<SocketSource>(ends[0]);
        b = YMake<SocketSource>(ends[1]);
    }
    YSmartPtr<SocketSource> a, b;
};

} // namespace

TEST(YIOLoop, PerformsRunInPostingOrderAndOnlyWhenTheLoopRuns)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    // The wait flag is true here, yet the caller is the thread that will run the loop. The calls
    // must still be queued, not waited for, or the test would never get to runOnce.
    for (int i = 1; i <= 3; ++i) loop->performSelector(YMakeSelector(recorder.get(), &Recorder::note, i), true);
    EXPECT_TRUE(recorder->seen.empty()); // never in line, whatever the wait flag says
    EXPECT_EQ(recorder->retainCount(), 4); // each queued call keeps the target alive
    loop->runOnce(0);
    EXPECT_EQ(recorder->seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(recorder->retainCount(), 1);
}

TEST(YIOLoop, APerformQueuedFromAPerformRunsInTheSamePass)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    // The loop passes itself as the argument, so the perform can post to the loop that is running
    // it. That works only because the loop's mutex is released during the call.
    loop->performSelector(YMakeSelector(recorder.get(), &Recorder::postFromInside, loop.get()), false);
    loop->runOnce(0);
    EXPECT_EQ(recorder->seen, (std::vector<int>{0, 1}));
}

TEST(YIOLoop, AStoppedLoopDropsPostsAndReleasesTheirTargets)
{
    LogCapture log;
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    loop->performSelector(YMakeSelector(recorder.get(), &Recorder::note, 1), false);
    // A delay of 0.0 still goes through the timer heap and not the perform queue, which is why the
    // two calls meet different fates at stop.
    loop->performSelectorAfterDelay(YMakeSelector(recorder.get(), &Recorder::note, 2), 0.0);
    loop->stop();
    EXPECT_TRUE(loop->isStopped());
    EXPECT_EQ(recorder->retainCount(), 2); // the queued call is gone; the delayed one waits to be freed

    loop->performSelector(YMakeSelector(recorder.get(), &Recorder::note, 3), false);
    loop->performSelectorAfterDelay(YMakeSelector(recorder.get(), &Recorder::note, 4), 0.0);
    EXPECT_TRUE(log.contains("YIOLoop", kYLogLevelDebug, "runloop is stopped, ignoring performselector"));
    EXPECT_TRUE(log.contains("YIOLoop", kYLogLevelDebug, "runloop is stopped, ignoring performselectorafterdelay"));
    // A stopped loop returns OK at once instead of using up its second, and the delayed call left
    // in the heap does not run.
    EXPECT_EQ(loop->runWithTimeout(1.0), kYResultOK);
    EXPECT_TRUE(recorder->seen.empty());
    // Destroying the loop frees the delayed entry that stop left behind, and with it the last
    // extra reference: the count goes from 2 to 1.
    loop = nullptr;
    EXPECT_EQ(recorder->retainCount(), 1);
}

TEST(YIOLoop, APostToATargetBeingDestroyedIsDropped)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    auto* dying = new Recorder; // count 0, as during its destructor
    // Taking a reference here would lift the count from 0 to 1, and dropping it later would
    // destroy the object a second time. The loop therefore has to refuse the post instead of
    // retaining the target.
    loop->performSelector(YMakeSelector(dying, &Recorder::note, 1), false);
    loop->performSelectorAfterDelay(YMakeSelector(dying, &Recorder::note, 2), 0.0);
    EXPECT_EQ(dying->retainCount(), 0);
    EXPECT_EQ(loop->timerCount(), 0);
    loop->runOnce(0);
    EXPECT_TRUE(dying->seen.empty());
    // Neither post took a reference and no smart pointer owns the object, so it is deleted by
    // hand.
    delete dying;
}

TEST(YIOLoop, RunOnAnotherThreadEndsWhenStopped)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    // Starts at 1, so the final check for a value of at most 0 can pass only after run has
    // returned and its result has been stored.
    std::atomic<YResult> result{1};
    std::thread runner([&] { result = loop->run(); });
    // The runner may not have entered run yet, or may already be asleep in its wait. The posts
    // have to be served in both cases, and stopLoop goes last so that note(7) runs before the end.
    loop->performSelector(YMakeSelector(recorder.get(), &Recorder::note, 7), false);
    loop->performSelector(YMakeSelector(recorder.get(), &Recorder::stopLoop, loop.get()), false);
    runner.join();
    EXPECT_EQ(recorder->seen, std::vector<int>{7});
    EXPECT_TRUE(loop->isStopped());
    EXPECT_LE(result.load(), 0);
}

TEST(YIOLoop, RunWithTimeoutEndsAfterItsLimitWhenIdle)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    // No test clock here: the real steady clock measures the run, since the point is that the wait
    // really takes place and neither ends early nor overruns into the idle wait.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(loop->runWithTimeout(0.05), kYResultSocketEmpty);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 0.05);
    EXPECT_LT(elapsed, 5.0); // bounded by the limit, not by the 60 s idle wait
}

TEST(YIOLoop, DelayedPerformsRunOnceTheClockPassesTheirDueTime)
{
    FakeClock clock;
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    // Added out of due order, at 1.0, 0.5 and 1.0 s, so the heap has to bring the second entry to
    // the top, and the two equal due times need the adding order to settle which runs first.
    loop->performSelectorAfterDelay(YMakeSelector(recorder.get(), &Recorder::note, 2), 1.0);
    loop->performSelectorAfterDelay(YMakeSelector(recorder.get(), &Recorder::note, 1), 0.5);
    loop->performSelectorAfterDelay(YMakeSelector(recorder.get(), &Recorder::note, 3), 1.0);
    EXPECT_EQ(loop->timerCount(), 3);

    clock.advanceSeconds(0.5); // due exactly now: not yet
    loop->runOnce(0);
    EXPECT_TRUE(recorder->seen.empty());
    clock.advanceMicroseconds(1);
    loop->runOnce(0);
    EXPECT_EQ(recorder->seen, std::vector<int>{1});
    // The clock now reads 1.500001 s, past both entries due at 1.0 s. Call 3 was added after call
    // 2, so it runs first and seen becomes {1, 3, 2}.
    clock.advanceSeconds(1.0);
    loop->runOnce(0);
    EXPECT_EQ(recorder->seen, (std::vector<int>{1, 3, 2})); // due in one pass: newest first
    EXPECT_EQ(loop->timerCount(), 0);
    EXPECT_EQ(recorder->retainCount(), 1);
}

TEST(YIOLoop, AMovedTestClockWakesABlockedLoop)
{
    FakeClock clock;
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    loop->performSelectorAfterDelay(YMakeSelector(recorder.get(), &Recorder::stopLoop, loop.get()), 30.0);
    // The due time of 30 s was fixed before this thread starts. The jump to 31 s may come before
    // run begins or while it is blocked, and the loop has to end either way.
    std::thread advancer([&] { clock.advanceSeconds(31.0); });
    loop->run(); // blocks in the poller until the clock moves past the due time
    advancer.join();
    EXPECT_TRUE(loop->isStopped());
}

TEST(YIOLoop, NativeSourcesReportReadinessPerKind)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Recorder> reader = YMake<Recorder>();
    YSmartPtr<Recorder> writer = YMake<Recorder>();
    SocketPair pair;
    // Kind 1 asks for reading and kind 2 for writing. Both registrations share one descriptor but
    // have separate delegates, so the events of each kind must reach their own recorder.
    ASSERT_EQ(loop->addSource(pair.a, YMakeSelectorMethod(reader.get(), &Recorder::event), 1, "read"), 0);
    ASSERT_EQ(loop->addSource(pair.a, YMakeSelectorMethod(writer.get(), &Recorder::event), 2, "write"), 0);
    // The same source and kind again keeps the first delegate.
    ASSERT_EQ(loop->addSource(pair.a, YMakeSelectorMethod(writer.get(), &Recorder::event), 1, "again"), 0);
    EXPECT_EQ(loop->sourceCount(), 2);

    // Nothing has been sent yet, so the socket is not readable, but its empty send buffer makes it
    // writable at once. Only the writer hears of it, with flag 2.
    loop->runOnce(0);
    EXPECT_TRUE(reader->events.empty());
    ASSERT_EQ(writer->events, std::vector<int32_t>{2});
    EXPECT_EQ(writer->sources[0], pair.a.get());

    ASSERT_EQ(write(pair.b->nativeDescriptor(), "x", 1), 1);
    EXPECT_TRUE(pumpUntil([&] { return !reader->events.empty(); }, 5.0, loop));
    EXPECT_EQ(reader->events[0], 1);

    // Removing the read registration leaves the write one watched.
    EXPECT_EQ(loop->removeSource(pair.a, 1), 0);
    EXPECT_EQ(loop->removeSource(pair.a, 1), kYResultFail);
    // The byte "x" was never read, so the socket is still readable and a read registration left
    // behind would show up in the next pass. The writer's count must grow meanwhile, which shows
    // that the descriptor is still watched.
    size_t writes = writer->events.size();
    reader->events.clear();
    loop->runOnce(0);
    EXPECT_TRUE(reader->events.empty());
    EXPECT_GT(writer->events.size(), writes);
    EXPECT_EQ(loop->removeSource(pair.a, 2), 0);
    EXPECT_EQ(loop->sourceCount(), 0);
}

TEST(YIOLoop, APeerThatClosesMakesItsSourceReadableAtTheEnd)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Recorder> reader = YMake<Recorder>();
    SocketPair pair;
    ASSERT_EQ(loop->addSource(pair.a, YMakeSelectorMethod(reader.get(), &Recorder::event), 1, nullptr), 0);
    // No loop holds b, so this drops its last reference and the destructor closes the descriptor.
    pair.b = nullptr; // closes the peer end
    EXPECT_TRUE(pumpUntil([&] { return !reader->events.empty(); }, 5.0, loop));
    // Only bit 1 is tested, because the close may set further flags along with readability.
    EXPECT_EQ(reader->events[0] & 1, 1);
    char byte;
    EXPECT_EQ(read(pair.a->nativeDescriptor(), &byte, 1), 0); // the end shows when read
    loop->removeSource(pair.a, 1);
}

TEST(YIOLoop, AWaitHandleIsWatchedAsAReadableDescriptor)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Recorder> reader = YMake<Recorder>();
    YSmartPtr<YWaitHandle> handle = YWaitHandle::waitHandle();
    ASSERT_TRUE(handle);
    ASSERT_EQ(loop->addSource(handle, YMakeSelectorMethod(reader.get(), &Recorder::event), 1, "handle"), 0);
    loop->runOnce(0);
    EXPECT_TRUE(reader->events.empty());
    // The signal comes from another thread and may arrive before the pump starts or during its
    // wait. The handle stays signalled until it is consumed, so both orders end with an event.
    std::thread signaller([&] { handle->signal(); });
    EXPECT_TRUE(pumpUntil([&] { return !reader->events.empty(); }, 5.0, loop));
    signaller.join();
    EXPECT_EQ(reader->sources[0], handle.get());
    EXPECT_EQ(loop->removeSource(handle, 1), 0);
}

TEST(YIOLoop, BadSourcesAreRefused)
{
    LogCapture log;
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Recorder> reader = YMake<Recorder>();
    // One delegate serves all the refused calls: none of them may store it or call it.
    auto delegate = YMakeSelectorMethod(reader.get(), &Recorder::event);
    EXPECT_EQ(loop->addSource(nullptr, delegate, 1, nullptr), kYResultInvalidArguments);
    EXPECT_EQ(loop->addSource(reader, delegate, 1, nullptr), kYResultInvalidArguments); // not a source
    EXPECT_EQ(loop->removeSource(nullptr, 1), kYResultFail);
    EXPECT_TRUE(log.contains("YIOLoop", kYLogLevelDebug, "trying to remove null source!"));

    SocketPair pair;
    EXPECT_EQ(loop->removeSource(pair.a, 1), kYResultFail); // never registered
    // A closed descriptor: the poller's refusal comes back and nothing is stored.
    int open[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, open), 0);
    close(open[1]);
    YSmartPtr<SocketSource> closed = YMake<SocketSource>(open[0]);
    // Closed behind the object's back: nativeDescriptor still returns the number, but the kernel
    // no longer knows it. Nothing may open a descriptor between here and addSource, or the number
    // could be given out again and the poller would accept it.
    close(open[0]);
    EXPECT_EQ(loop->addSource(closed, delegate, 1, nullptr), kYResultFail);
    // Keeps the destructor from closing the number again, as it may belong to another file by
    // then.
    closed->forget();
    EXPECT_EQ(loop->sourceCount(), 0);
    EXPECT_TRUE(log.contains("YSocketPollEpoll", kYLogLevelDebug, "failed to add kevent with code"));
}

// ---- the loop over a recording poller, and lookups through a stand-in service

namespace {

// Stands in for the epoll poller while armed: it records each wait's time-out, answers from a
// script (by default: nothing happened), and, when given a test clock, lets the waited time pass
// on it, so waits of seconds take no time at all.
class RecordingPoll : public YSocketPoll {
public:
    // The instance is made through the class factory while the loop is being built, so the test
    // never sees it directly. It leaves its address in last for loopOverRecordingPoll. The loop
    // owns the object, and the pointer is good only as long as that loop lives.
    RecordingPoll() { last = this; }
    void* cast(YClassName name) const override { return YSocketPoll::cast(name); }
    bool canHandle(const YObject*) const override { return true; }
    // The source calls accept everything and watch nothing, so a test can register a descriptor
    // just to change how long the loop decides to wait.
    YResult addSource(MRunLoopSourceNative*, int32_t) override { return kYResultOK; }
    YResult modifySource(MRunLoopSourceNative*, int32_t) override { return kYResultOK; }
    YResult removeSource(MRunLoopSourceNative*) override { return kYResultOK; }
    bool canWakeUp() const override { return true; }
    YResult wait(YSocketPollEvent*, int64_t, int64_t* count, int64_t timeoutMicroseconds) override
    {
        *count = 0;
        // Recorded before the script is called, so the script's first argument counts from 1:
        // during the first wait, waits.size() is already 1.
        waits.push_back(timeoutMicroseconds);
        // A wait of 500000 moves the test clock by half a second, as if the time had passed, so
        // the loop finds its limit used up on the next reading. A wait of 0 leaves the clock
        // alone.
        if (clock && timeoutMicroseconds > 0) clock->advanceMicroseconds(static_cast<uint64_t>(timeoutMicroseconds));
        return script ? script(waits.size(), timeoutMicroseconds) : kYResultSocketEmpty;
    }

    std::vector<int64_t> waits;
    std::function<YResult(size_t, int64_t)> script;
    FakeClock* clock = nullptr;

    static inline std::atomic<bool> armed{false};
    static inline RecordingPoll* last = nullptr;
};

// The registration stays in the shared factory for the rest of the process, so the choice is made
// at each creation: unarmed, it passes the request on to the real epoll poller.
YObject* makePoll()
{
    if (RecordingPoll::armed.load()) return new RecordingPoll;
    return YSocketPollEpoll::create();
}

// A loop whose poller records; every other loop keeps the real poller.
YSmartPtr<YIOLoop> loopOverRecordingPoll(RecordingPoll** poll)
{
    static std::once_flag registered;
    // Several tests come through here, but the factory is shared by the whole process and needs
    // the entry only once.
    std::call_once(registered, [] {
        YClassFactory::sharedFactory()->registerImplementation("RecordingPoll", YSocketPoll::kClassName, &makePoll, 0);
    });
    // The poller is created during the loop's construction, so the switch is on for just that
    // line. A loop made later gets the real poller again.
    RecordingPoll::armed = true;
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    RecordingPoll::armed = false;
    *poll = RecordingPoll::last;
    return loop;
}

// The lookup service while armed: each lookup waits until the test answers it.
class PendingLookup : public YRunLoopHostLookup {
public:
    void* cast(YClassName name) const override { return YRunLoopHostLookup::cast(name); }
    // Keeps all that a later answer needs: the host, the listener and whether the listener's
    // target could be retained. Adding itself to started keeps the lookup alive until
    // LookupService clears the list, even if the loop lets go of it first.
    void resolveAsync(const YString* host, Listener* listener) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        host_ = const_cast<YString*>(host);
        listener_ = listener;
        retained_ = listener->retainTarget();
        started.push_back(this);
    }
    // Only notes the request. answer() does not look at this flag, so a cancelled lookup can still
    // deliver its result, and the test can check that the loop itself drops it.
    void cancel() override { cancelled = true; }
    // Answers as a worker thread would.
    void answer(YArray* addresses)
    {
        // Calls the listener only while its target is retained, and gives that reference back
        // afterwards. With retained_ cleared, a second answer does nothing and the target is
        // released just once.
        if (listener_ && retained_) {
            listener_->perform(this, host_, addresses);
            listener_->releaseTarget();
            retained_ = false;
        }
    }

    std::atomic<bool> cancelled{false};
    // Guards started, which the test's worker thread reads through LookupService::lookup.
    static inline std::mutex mutex;
    static inline std::vector<YSmartPtr<PendingLookup>> started;
    static inline std::atomic<bool> armed{false};

private:
    YSmartPtr<YString> host_;
    YSmartPtr<Listener> listener_;
    bool retained_ = false;
};

// Returns null while unarmed, so the registration left by an earlier LookupService test does not
// turn into a service for tests that expect none.
YObject* makeLookup() { return PendingLookup::armed.load() ? new PendingLookup : nullptr; }

// Arms the pending lookups for the length of a scope. Declare it before the loop: locals are
// destroyed in reverse order, so the loop goes while the lookups are still held in started.
struct LookupService {
    LookupService()
    {
        static std::once_flag registered;
        std::call_once(registered, [] {
            YClassFactory::sharedFactory()->registerImplementation("PendingLookup", YRunLoopHostLookup::kClassName,
                                                                   &makeLookup, 0);
        });
        PendingLookup::armed = true;
    }
    ~LookupService()
    {
        // Disarmed before the list is cleared, so that no new lookup is made for a service that is
        // going away.
        PendingLookup::armed = false;
        std::lock_guard<std::mutex> lock(PendingLookup::mutex);
        PendingLookup::started.clear();
    }
    // The index follows the order of the resolveHost calls. The bare pointer stays valid until the
    // service's destructor clears the list, and an index past the end gives null.
    PendingLookup* lookup(size_t index)
    {
        std::lock_guard<std::mutex> lock(PendingLookup::mutex);
        return index < PendingLookup::started.size() ? PendingLookup::started[index].get() : nullptr;
    }
};

class ClockMover : public YObject {
public:
    // Run as a perform, it makes the call seem to take this long on the test clock, without any
    // real delay.
    void move(int64_t microseconds) { clock->advanceMicroseconds(static_cast<uint64_t>(microseconds)); }
    FakeClock* clock = nullptr;
};

class Signal : public YObject {
public:
    // May run only once per object: a promise throws when its value is set a second time.
    void set() { promise.set_value(); }
    std::promise<void> promise;
};

class Listener : public YObject {
public:
    void fired(YRunLoop* loop, int32_t id)
    {
        ids.push_back(id);
        // Removes the timer from within its own call, which needs the loop's mutex to be free at
        // that moment. What removeTimer finds depends on whether the timer repeats.
        if (removeOnFire) loop->removeTimer(id);
    }
    void resolved(int32_t id, YString* host, YArray* addresses)
    {
        answers.push_back(id);
        hosts.push_back(host ? host->UTF8String() : "");
        // A null array is recorded as -1, which keeps it apart from an empty one, recorded as 0.
        counts.push_back(addresses ? addresses->count() : -1);
        thread = std::this_thread::get_id();
    }
    std::vector<int32_t> ids;
    bool removeOnFire = false;
    std::vector<int32_t> answers;
    std::vector<std::string> hosts;
    std::vector<int64_t> counts;
    std::thread::id thread;
};

// A source that answers by being asked: how often, and what it answers next.
class PolledSource : public YObject, public MRunLoopSourcePoll {
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (name == MRunLoopSourcePoll::kClassName || name == MRunLoopSource::kClassName)
            return const_cast<MRunLoopSourcePoll*>(static_cast<const MRunLoopSourcePoll*>(this));
        return YObject::cast(name);
    }
    int32_t poll(int32_t) override
    {
        ++asked;
        return ready;
    }
    int asked = 0;
    // The flags the next poll returns. With 0 the source has nothing to report, and the loop asks
    // it without calling the delegate.
    int32_t ready = 0;
};

// Delegate of polled sources: removes its own registration and adds another source once.
class PollDelegate : public YObject {
public:
    void event(YObject* source, int32_t flags)
    {
        calls.push_back(flags);
        // The source unregisters itself while the loop is still walking its polled list, and the
        // addSource below extends that same list, so the pass has to cope with both changes in one
        // call.
        loop->removeSource(source, 1);
        if (next) {
            loop->addSource(next, YMakeSelectorMethod(this, &PollDelegate::event), 1, "added");
            // Cleared so that the second event, which comes from the added source through this
            // same delegate, only removes its source and adds nothing.
            next = nullptr;
        }
    }
    YIOLoop* loop = nullptr;
    YSmartPtr<YObject> next;
    std::vector<int32_t> calls;
};

// Removes the other source of the pair (dropping the last reference to it) on its first event.
class Remover : public YObject {
public:
    void event(YObject* source, int32_t)
    {
        ++calls;
        // The local reference keeps the other source alive through removeSource and the comparison
        // below it. When the function returns, that reference goes too, and the source is
        // destroyed while its own event may still be waiting in the batch.
        YSmartPtr<YObject> other = source == first.get() ? second : first;
        // After the first event one of the two fields is null, so the survivor's later events are
        // counted but remove nothing.
        if (!other) return;
        loop->removeSource(other, 1);
        (other == first ? first : second) = nullptr;
    }
    YIOLoop* loop = nullptr;
    YSmartPtr<YObject> first, second;
    int calls = 0;
};

} // namespace

TEST(YIOLoop, TheRunLoopOfTheSystemIsTheIOLoop)
{
    // The generic factory call and the shared main loop must both give an object that casts to
    // YIOLoop, which the registration under "YRunLoop" provides.
    EXPECT_TRUE(YCast<YIOLoop>(YRunLoop::create()));
    EXPECT_TRUE(YCast<YIOLoop>(YRunLoop::mainRunLoop()));
}

TEST(YIOLoop, WaitsAskForTheLimitLeftOrSixtySecondsOrTenMilliseconds)
{
    FakeClock clock;
    RecordingPoll* poll = nullptr;
    {
        // Only a native source, 0.5 s: the first wait does not block, the second asks for the
        // time left, and the run ends with "nothing happened".
        YSmartPtr<YIOLoop> loop = loopOverRecordingPoll(&poll);
        poll->clock = &clock;
        SocketPair pair;
        YSmartPtr<Recorder> reader = YMake<Recorder>();
        ASSERT_EQ(loop->addSource(pair.a, YMakeSelectorMethod(reader.get(), &Recorder::event), 1, nullptr), 0);
        // The first wait of 0 leaves the clock alone. The second asks for the full 500000, the
        // recording poller moves the clock by that much, and the run ends with the limit used up.
        EXPECT_EQ(loop->runWithTimeout(0.5), kYResultSocketEmpty);
        EXPECT_EQ(poll->waits, (std::vector<int64_t>{0, 500000}));
        // Time spent in a delegate counts against the limit.
        YSmartPtr<ClockMover> mover = YMake<ClockMover>();
        mover->clock = &clock;
        // The perform runs in the first iteration and uses 200000 of the 500000, so the next wait
        // may ask for only 300000.
        loop->performSelector(YMakeSelector(mover.get(), &ClockMover::move, static_cast<int64_t>(200000)), false);
        poll->waits.clear();
        EXPECT_EQ(loop->runWithTimeout(0.5), kYResultSocketEmpty);
        EXPECT_EQ(poll->waits, (std::vector<int64_t>{0, 300000}));
        loop->removeSource(pair.a, 1);
    }
    {
        // No limit and only native sources: the blocking wait asks for 60 s; a timer makes it 10 ms.
        YSmartPtr<YIOLoop> loop = loopOverRecordingPoll(&poll);
        poll->clock = &clock;
        YSmartPtr<YIOLoop> target = loop;
        YSmartPtr<Listener> listener = YMake<Listener>();
        // Waits 1 to 3 ask for 0, 60 s and 60 s. The timer is added during the third, so waits 4
        // and 5 ask for 10 ms, and the fifth stops the loop. The clock moves only about two
        // minutes in all, so the timer of 3600 s never comes due.
        poll->script = [&](size_t index, int64_t) {
            if (index == 3) target->addTimer(YMakeSelectorMethod(listener.get(), &Listener::fired), false, "t", 3600.0);
            if (index == 5) target->stop();
            return kYResultSocketEmpty;
        };
        // The stop takes place inside the fifth wait, and the run still returns what that wait
        // answered, not OK.
        EXPECT_EQ(loop->runWithTimeout(0), kYResultSocketEmpty);
        EXPECT_EQ(poll->waits, (std::vector<int64_t>{0, 60000000, 60000000, 10000, 10000}));
        // The script refers to locals of this block by reference, so it is dropped before they
        // are.
        poll->script = nullptr;
        target = nullptr;
    }
}

TEST(YIOLoop, AFailedWaitEndsTheRunWithItsCodeAndTheLoopStaysUsable)
{
    LogCapture log;
    RecordingPoll* poll = nullptr;
    YSmartPtr<YIOLoop> loop = loopOverRecordingPoll(&poll);
    // Only the first wait fails. Later ones report success with a count of 0, so the second run
    // below goes on to its performs.
    poll->script = [](size_t index, int64_t) { return index == 1 ? kYResultBadDescriptor : kYResultOK; };
    EXPECT_EQ(loop->runWithTimeout(0), kYResultBadDescriptor);
    EXPECT_TRUE(log.contains("YIOLoop", kYLogLevelDebug, "poll YSocketPoll failed!"));
    // A failed wait ends the run without stopping the loop. Had it been marked as stopped, the two
    // posts below would be dropped and the recorder would stay empty.
    EXPECT_FALSE(loop->isStopped());

    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    loop->performSelector(YMakeSelector(recorder.get(), &Recorder::note, 5), false);
    loop->performSelector(YMakeSelector(recorder.get(), &Recorder::stopLoop, loop.get()), false);
    EXPECT_EQ(loop->runWithTimeout(0), kYResultOK);
    EXPECT_EQ(recorder->seen, std::vector<int>{5});
}

TEST(YIOLoop, StopFromAnotherThreadEndsABlockedRunAtOnce)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    SocketPair pair;
    YSmartPtr<Recorder> reader = YMake<Recorder>();
    ASSERT_EQ(loop->addSource(pair.a, YMakeSelectorMethod(reader.get(), &Recorder::event), 1, nullptr), 0);
    // Set by a perform, so it tells the test that the loop is really running. The loop may still
    // be on its way into the long wait when stop is called, and stop has to end the run in that
    // case too.
    YSmartPtr<Signal> running = YMake<Signal>();
    std::future<void> started = running->promise.get_future();
    auto finished = std::async(std::launch::async, [&] {
        loop->performSelector(YMakeSelector(running.get(), &Signal::set), false);
        loop->run(); // only a descriptor: the wait is 60 s
    });
    ASSERT_EQ(started.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    loop->stop();
    // Five seconds is well under the 60 s wait, so a stop that failed to wake the poller would
    // show up here as a time-out.
    EXPECT_EQ(finished.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(loop->runWithTimeout(1.0), kYResultOK);
    loop->removeSource(pair.a, 1);
}

TEST(YIOLoop, TimersDueInOnePassFireNewestFirstAndOnlyPastTheirDueTime)
{
    FakeClock clock;
    LogCapture log;
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Listener> listener = YMake<Listener>();
    auto delegate = YMakeSelectorMethod(listener.get(), &Listener::fired);
    std::vector<int64_t> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(loop->addTimer(delegate, false, "four", 1.0));
    EXPECT_EQ(ids, (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(loop->timerCount(), 4);

    clock.advanceSeconds(1.0); // due exactly now
    loop->runOnce(0);
    EXPECT_TRUE(listener->ids.empty());
    clock.advanceMicroseconds(1);
    loop->runOnce(0);
    // A second pass at the same time must add nothing, since a one-shot timer fires once.
    loop->runOnce(0);
    EXPECT_EQ(listener->ids, (std::vector<int32_t>{3, 2, 1, 0}));
    EXPECT_EQ(loop->timerCount(), 0);

    // A one-shot timer is gone before its call: removing itself there finds nothing.
    listener->ids.clear();
    listener->removeOnFire = true;
    // The first four timers took the ids 0 to 3, so this one is 4. That is the number in the log
    // line checked below, written when the timer tries to remove itself during its call.
    int64_t once = loop->addTimer(delegate, false, nullptr, 60.0);
    clock.advanceSeconds(60.5);
    loop->runOnce(0);
    EXPECT_EQ(listener->ids, std::vector<int32_t>{static_cast<int32_t>(once)});
    EXPECT_TRUE(log.contains("YIOLoop", kYLogLevelDebug, "timer entry 4 not found"));
    EXPECT_EQ(loop->removeTimer(99), kYResultNotFound);
    EXPECT_TRUE(log.contains("YIOLoop", kYLogLevelDebug, "timer entry 99 not found"));
}

TEST(YIOLoop, ARepeatingTimerIsRescheduledFromItsPassesReading)
{
    FakeClock clock;
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Listener> listener = YMake<Listener>();
    int64_t id = loop->addTimer(YMakeSelectorMethod(listener.get(), &Listener::fired), true, "repeat", 1.0);
    clock.advanceSeconds(1.5); // fires at 1.5; next due 2.5, not 2.0
    loop->runOnce(0);
    EXPECT_EQ(listener->ids.size(), 1u);
    // The clock reads 2.4 s: a schedule kept from the first due time would have fired at 2.0, but
    // the next due time is 1.5 + 1.0 = 2.5. The step to 2.6 s then fires it and sets the next one
    // to 3.6.
    clock.advanceSeconds(0.9);
    loop->runOnce(0);
    EXPECT_EQ(listener->ids.size(), 1u);
    clock.advanceSeconds(0.2);
    loop->runOnce(0);
    EXPECT_EQ(listener->ids.size(), 2u);
    // A repeating timer may remove itself in its call.
    listener->removeOnFire = true;
    // At 3.7 s the timer due at 3.6 fires and removes itself, so it must not be put back into the
    // heap after the call.
    clock.advanceSeconds(1.1);
    loop->runOnce(0);
    EXPECT_EQ(listener->ids.size(), 3u);
    EXPECT_EQ(loop->timerCount(), 0);
    EXPECT_EQ(loop->removeTimer(id), kYResultNotFound);
}

TEST(YIOLoop, ANegativeRepeatingIntervalFiresAtMostOnceAPass)
{
    FakeClock clock;
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Listener> listener = YMake<Listener>();
    int64_t id = loop->addTimer(YMakeSelectorMethod(listener.get(), &Listener::fired), true, nullptr, -5.0);
    for (int pass = 1; pass <= 3; ++pass) {
        // A due time has to be passed, not just reached, so each round moves the clock by one
        // microsecond. The rescheduled timer must then wait for the next pass: if it were tried
        // again in the same one, the count would run ahead of pass, or the pass would never end.
        clock.advanceMicroseconds(1);
        loop->runOnce(0);
        EXPECT_EQ(listener->ids.size(), static_cast<size_t>(pass));
    }
    EXPECT_EQ(loop->removeTimer(id), kYResultOK);
}

TEST(YIOLoop, ALongTimerFiresWhenTheTestClockPassesIt)
{
    FakeClock clock;
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Listener> listener = YMake<Listener>();
    loop->addTimer(YMakeSelectorMethod(listener.get(), &Listener::fired), false, "minute", 60.0);
    // The 61 s jump is past the 60 s due time whether it comes before the pump starts or while the
    // loop is waiting.
    std::thread advancer([&] { clock.advanceSeconds(61.0); });
    EXPECT_TRUE(pumpUntil([&] { return !listener->ids.empty(); }, 5.0, loop));
    advancer.join();
}

TEST(YIOLoop, PolledSourcesAreAskedOnceAPassAndMayChangeTheListMeanwhile)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<PollDelegate> delegate = YMake<PollDelegate>();
    delegate->loop = loop;
    YSmartPtr<PolledSource> first = YMake<PolledSource>();
    YSmartPtr<PolledSource> idle = YMake<PolledSource>();
    YSmartPtr<PolledSource> added = YMake<PolledSource>();
    first->ready = 1;
    added->ready = 8;
    delegate->next = added;
    // The idle source is registered first because the pass asks the newest first: first answers 1,
    // then added is asked and answers 8, and idle comes last. Every change to the list thus
    // happens while idle has still to be asked.
    ASSERT_EQ(loop->addSource(idle, YMakeSelectorMethod(delegate.get(), &PollDelegate::event), 1, "idle"), 0);
    ASSERT_EQ(loop->addSource(first, YMakeSelectorMethod(delegate.get(), &PollDelegate::event), 1, "first"), 0);
    EXPECT_EQ(loop->sourceCount(), 2);

    loop->runOnce(0);
    // first answers and removes itself, adding another that is asked in the same pass; the idle
    // one is asked once.
    EXPECT_EQ(first->asked, 1);
    EXPECT_EQ(added->asked, 1);
    EXPECT_EQ(idle->asked, 1);
    EXPECT_EQ(delegate->calls, (std::vector<int32_t>{1, 8}));
    // From 2 registrations, first leaves, added joins and then leaves after its own event, so only
    // idle is left.
    EXPECT_EQ(loop->sourceCount(), 1);
    EXPECT_EQ(loop->removeSource(idle, 1), 0);
    EXPECT_EQ(loop->removeSource(idle, 1), kYResultFail);
}

TEST(YIOLoop, AnEventForASourceRemovedEarlierInTheBatchIsDropped)
{
    LogCapture log;
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Remover> remover = YMake<Remover>();
    remover->loop = loop;
    SocketPair one, two;
    // The remover takes its own references, so that clearing its field and removing the
    // registration together drop the last ones.
    remover->first = one.a;
    remover->second = two.a;
    auto delegate = YMakeSelectorMethod(remover.get(), &Remover::event);
    ASSERT_EQ(loop->addSource(one.a, delegate, 1, nullptr), 0);
    ASSERT_EQ(loop->addSource(two.a, delegate, 1, nullptr), 0);
    one.a = nullptr;
    two.a = nullptr; // the loop and the remover hold them now
    // Both peers are written before the loop runs, so that a single wait returns both events. With
    // one event per wait, the second source would be gone before it could be reported at all.
    ASSERT_EQ(write(one.b->nativeDescriptor(), "x", 1), 1);
    ASSERT_EQ(write(two.b->nativeDescriptor(), "y", 1), 1);
    loop->runOnce(0); // one batch with both: the first served removes (and frees) the other
    EXPECT_EQ(remover->calls, 1);
    EXPECT_TRUE(log.contains("YIOLoop", kYLogLevelDebug, "warn: entry not found for"));
    EXPECT_EQ(loop->sourceCount(), 1);
    // Either source may be served first, so the test takes whichever one the remover still holds.
    YSmartPtr<YObject> left = remover->first ? remover->first : remover->second;
    loop->removeSource(left, 1);
}

TEST(YIOLoop, AHangUpAloneReachesTheReader)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Recorder> reader = YMake<Recorder>();
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    YSmartPtr<SocketSource> readEnd = YMake<SocketSource>(ends[0]);
    ASSERT_EQ(loop->addSource(readEnd, YMakeSelectorMethod(reader.get(), &Recorder::event), 1, nullptr), 0);
    close(ends[1]); // the writer goes: epoll reports a hang-up without readable data
    EXPECT_TRUE(pumpUntil([&] { return !reader->events.empty(); }, 5.0, loop));
    // The hang-up reaches the delegate as a read event with bit 8 set as well, so a reader that
    // tests only bit 1 still learns that the stream has ended.
    EXPECT_EQ(reader->events[0], 1 | 8);
    loop->removeSource(readEnd, 1);
}

TEST(YIOLoop, TheDebugDumpNamesWhatIsLeftByItsTag)
{
    LogCapture log;
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    loop->dumpDebugInfo();
    // With nothing registered or queued, the dump writes no line at all, not even its header.
    EXPECT_TRUE(log.records().empty());

    SocketPair pair;
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    YSmartPtr<PolledSource> polled = YMake<PolledSource>();
    YSmartPtr<Listener> listener = YMake<Listener>();
    auto event = YMakeSelectorMethod(recorder.get(), &Recorder::event);
    loop->addSource(pair.a, event, 1, "first");
    loop->addSource(pair.a, event, 1, "second"); // keeps the first tag
    loop->addSource(polled, event, 1, nullptr);
    loop->addTimer(YMakeSelectorMethod(listener.get(), &Listener::fired), false, "clock", 10.0);
    loop->performSelector(YMakeSelector(recorder.get(), &Recorder::note, 1), false);
    loop->dumpDebugInfo();
    std::vector<std::string> lines;
    for (const auto& record : log.records()) lines.push_back(record.message);
    // Formatted as the logger formats, whatever its spelling of %p.
    std::string header = YString::stringWithFormat("RunLoop %p debug info:", static_cast<void*>(loop.get()))->UTF8String();
    // One line for each leftover, in the order native sources, polled sources, timers, queued
    // performs. The native source appears once and under its first tag, and a null tag is written
    // as <notag>.
    EXPECT_EQ(lines, (std::vector<std::string>{header, "non free native source first", "non free poll source <notag>",
                                               "timer clock", "selector"}));
    loop->removeSource(pair.a, 1);
    loop->removeSource(polled, 1);
}

TEST(YIOLoop, LookupsAnswerOnTheLoopThreadUnlessCancelledOrStopped)
{
    LookupService service;
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Listener> listener = YMake<Listener>();
    auto delegate = YMakeSelectorMethod(listener.get(), &Listener::resolved);
    YSmartPtr<YString> host = YString::stringWithUTF8String("example.test");
    EXPECT_EQ(loop->resolveHost(host, delegate, "lookup"), 0);
    EXPECT_EQ(loop->resolveHost(host, delegate, "cancelled"), 1);
    ASSERT_TRUE(service.lookup(1));
    loop->cancelResolve(1);
    loop->cancelResolve(42); // nothing
    EXPECT_TRUE(service.lookup(1)->cancelled);

    YSmartPtr<YMutableArray> addresses = YMutableArray::array();
    addresses->addObject(host);
    // The cancelled lookup answers first, so its result would come before the valid one if the
    // loop let it through.
    std::thread worker([&] {
        service.lookup(1)->answer(addresses);
        service.lookup(0)->answer(addresses);
    });
    worker.join();
    EXPECT_TRUE(listener->answers.empty()); // never in line on the worker
    EXPECT_TRUE(pumpUntil([&] { return !listener->answers.empty(); }, 5.0, loop));
    // Runs whatever is still queued before the exact comparison, so a late call for the cancelled
    // lookup could not go unnoticed.
    halvane::test::pumpPending(loop);
    EXPECT_EQ(listener->answers, std::vector<int32_t>{0});
    EXPECT_EQ(listener->hosts, std::vector<std::string>{"example.test"});
    EXPECT_EQ(listener->counts, std::vector<int64_t>{1});
    EXPECT_EQ(listener->thread, std::this_thread::get_id());

    // An answer after stop is dropped with its perform.
    EXPECT_EQ(loop->resolveHost(host, delegate, "late"), 2);
    loop->stop();
    // The loop is already stopped, so the perform that would carry this answer to its thread is
    // refused, and the delegate must not be called from here either.
    service.lookup(2)->answer(nullptr);
    EXPECT_EQ(loop->runWithTimeout(1.0), kYResultOK);
    EXPECT_EQ(listener->answers.size(), 1u);
    loop = nullptr;
    EXPECT_EQ(listener->retainCount(), 1); // the dropped lookup let go of its delegate's target
}

TEST(YIOLoop, WithoutALookupServiceResolveFails)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Listener> listener = YMake<Listener>();
    YSmartPtr<YString> host = YString::stringWithUTF8String("example.test");
    // The core library's program links no lookup service (the sockets module brings one).
    ASSERT_FALSE(YRunLoopHostLookup::create()) << "a lookup service is linked in";
    // With no service to ask, the failure code comes back in place of an id.
    EXPECT_EQ(loop->resolveHost(host, YMakeSelectorMethod(listener.get(), &Listener::resolved), nullptr), kYResultFail);
}

TEST(YIOLoop, PostsFromSeveralThreadsAllRunInEachThreadsOrder)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    std::thread runner([&] { loop->run(); });
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            // Each value holds its poster and its position: 3007 is call 7 of thread 3. With 200
            // calls per thread the position stays below 1000, so the two parts never mix.
            for (int i = 0; i < 200; ++i)
                loop->performSelector(YMakeSelector(recorder.get(), &Recorder::note, t * 1000 + i), false);
        });
    for (auto& poster : posters) poster.join();
    // Queued only after all posters have been joined. An earlier stop would make the loop drop the
    // posts still to come, and fewer than 800 would arrive.
    loop->performSelector(YMakeSelector(recorder.get(), &Recorder::stopLoop, loop.get()), false);
    runner.join();
    ASSERT_EQ(recorder->seen.size(), 800u);
    // Holds the next expected position for each thread. The threads may interleave freely, but
    // within one thread the positions must go up by one without gaps.
    std::vector<int> next(4, 0);
    for (int value : recorder->seen) {
        EXPECT_EQ(value % 1000, next[value / 1000]);
        ++next[value / 1000];
    }
}

namespace {

// Counts the calls it ran; a poster waits for its own to have run.
class IOLoopRunCounter : public YObject {
public:
    void note()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++ran;
        changed.notify_all();
    }
    bool waitFor(int64_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is tested under the lock before sleeping, so a call that ran before the
        // wait began still counts. Ten seconds is far below the loop's 60 s wait, so a lost wake
        // makes this return false.
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return ran >= count; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    int64_t ran = 0;
};

} // namespace

// Only a post that finds the queue empty wakes the loop. Posters that wait for their calls to
// run before posting again meet the loop in every phase: asleep in its 60-second wait, just
// woken, and amid a pass that has run the queue empty. A post that waited for a wake it never got
// would stall its poster for the whole wait.
TEST(YIOLoop, NoPostWaitsForAWakeWhateverTheLoopIsDoing)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    std::thread runner([&] { loop->run(); });
    std::vector<YSmartPtr<IOLoopRunCounter>> counters;
    // Each poster has its own counter and waits only for its own calls, so the calls of the others
    // cannot hide one that got stuck.
    for (int t = 0; t < 3; ++t) counters.push_back(YMake<IOLoopRunCounter>());
    std::atomic<int> stalls{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t)
        posters.emplace_back([&, t] {
            IOLoopRunCounter* counter = counters[size_t(t)].get();
            // A running total, because ran never goes back to zero: poster 0 posts bursts of 1, 2
            // and 3 calls and so waits for 1, then 3, then 6.
            int64_t posted = 0;
            for (int round = 0; round < 300; ++round) {
                // Bursts of one to three calls, so that some join a queue that is not empty.
                for (int i = 0; i <= (round + t) % 3; ++i, ++posted)
                    loop->performSelector(YMakeSelector(counter, &IOLoopRunCounter::note), false);
                if (!counter->waitFor(posted)) {
                    ++stalls;
                    // Leaves the thread after its first stall, so the joins below need not wait
                    // out ten seconds for each of the remaining rounds.
                    return;
                }
            }
        });
    for (auto& poster : posters) poster.join();
    loop->stop();
    runner.join();
    EXPECT_EQ(stalls.load(), 0);
}

namespace {

// A call that runs an event loop of a host of its own, as a modal dialog would: it waits for the
// loop's descriptor to turn readable and then serves the loop, once.
class NestedHost : public YObject {
public:
    // Runs as a perform inside the outer runOnce, so the runOnce it calls is nested in a perform
    // pass that has not finished yet.
    void serveNested(YIOLoop* loop, IOLoopRunCounter* counter)
    {
        // Posted from elsewhere while the calls behind this one still wait.
        std::thread poster([&] { loop->performSelector(YMakeSelector(counter, &IOLoopRunCounter::note), false); });
        // Joined before polling, so both calls are certain to be in the queue when the descriptor
        // is checked.
        poster.join();
        pollfd entry{loop->pollDescriptor(), POLLIN, 0};
        // poll returns the number of ready descriptors, so 1 means readable, and 0 means that ten
        // seconds went by without a wake.
        readable = ::poll(&entry, 1, 10000) == 1;
        loop->runOnce(0);
        // Read without the counter's lock: the notes have run on this same thread, and the poster
        // thread has already ended.
        ranInside = counter->ran;
    }
    bool readable = false;
    int64_t ranInside = 0;
};

} // namespace

// While a call runs a host's event loop, the calls queued behind it and those posted meanwhile
// (which find the queue busy and wake nobody) still make the descriptor readable, so the host
// loop serves them.
TEST(YIOLoop, CallsQueuedBehindOneThatRunsAHostLoopAreServedByIt)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<NestedHost> host = YMake<NestedHost>();
    YSmartPtr<IOLoopRunCounter> counter = YMake<IOLoopRunCounter>();
    loop->performSelector(YMakeSelector(host.get(), &NestedHost::serveNested, loop.get(), counter.get()), false);
    // Waits behind serveNested in the queue, so the nested iteration has to pick it up, although
    // the outer pass was the one that began on the queue.
    loop->performSelector(YMakeSelector(counter.get(), &IOLoopRunCounter::note), false);
    loop->runOnce(0);
    EXPECT_TRUE(host->readable);
    // One call was queued behind the host and one was posted during it, and both ran in the nested
    // iteration. The total checked next is still 2, so the outer pass did not run either of them
    // again.
    EXPECT_EQ(host->ranInside, 2);
    EXPECT_EQ(counter->ran, 2);
}
