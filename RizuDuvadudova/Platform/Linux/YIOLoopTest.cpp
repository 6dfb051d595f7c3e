#include "RizuDuvadudova/Platform/Linux/YIOLoop.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YWaitHandle.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using halvane::test::FakeClock;
using halvane::test::LogCapture;
using halvane::test::pumpUntil;

namespace {

class Recorder : public YObject {
public:
    ~Recorder() override { ++destroyed; }
    void note(int value) { seen.push_back(value); }
    void postFromInside(YIOLoop* loop)
    {
        seen.push_back(0);
        loop->performSelector(YMakeSelector(this, &Recorder::note, 1), false);
    }
    void event(YObject* source, int32_t flags)
    {
        sources.push_back(source);
        events.push_back(flags);
    }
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
    explicit SocketSource(int descriptor) : descriptor_(descriptor) {}
    ~SocketSource() override { close(descriptor_); }
    void* cast(YClassName name) const override
    {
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
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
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
    loop->performSelectorAfterDelay(YMakeSelector(recorder.get(), &Recorder::note, 2), 0.0);
    loop->stop();
    EXPECT_TRUE(loop->isStopped());
    EXPECT_EQ(recorder->retainCount(), 2); // the queued call is gone; the delayed one waits to be freed

    loop->performSelector(YMakeSelector(recorder.get(), &Recorder::note, 3), false);
    loop->performSelectorAfterDelay(YMakeSelector(recorder.get(), &Recorder::note, 4), 0.0);
    EXPECT_TRUE(log.contains("YIOLoop", kYLogLevelDebug, "runloop is stopped, ignoring performselector"));
    EXPECT_TRUE(log.contains("YIOLoop", kYLogLevelDebug, "runloop is stopped, ignoring performselectorafterdelay"));
    EXPECT_EQ(loop->runWithTimeout(1.0), kYResultOK);
    EXPECT_TRUE(recorder->seen.empty());
    loop = nullptr;
    EXPECT_EQ(recorder->retainCount(), 1);
}

TEST(YIOLoop, APostToATargetBeingDestroyedIsDropped)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    auto* dying = new Recorder; // count 0, as during its destructor
    loop->performSelector(YMakeSelector(dying, &Recorder::note, 1), false);
    loop->performSelectorAfterDelay(YMakeSelector(dying, &Recorder::note, 2), 0.0);
    EXPECT_EQ(dying->retainCount(), 0);
    EXPECT_EQ(loop->timerCount(), 0);
    loop->runOnce(0);
    EXPECT_TRUE(dying->seen.empty());
    delete dying;
}

TEST(YIOLoop, RunOnAnotherThreadEndsWhenStopped)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    std::atomic<YResult> result{1};
    std::thread runner([&] { result = loop->run(); });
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
    clock.advanceSeconds(1.0);
    loop->runOnce(0);
    EXPECT_EQ(recorder->seen, (std::vector<int>{1, 2, 3})); // equal due times: posting order
    EXPECT_EQ(loop->timerCount(), 0);
    EXPECT_EQ(recorder->retainCount(), 1);
}

TEST(YIOLoop, AMovedTestClockWakesABlockedLoop)
{
    FakeClock clock;
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    loop->performSelectorAfterDelay(YMakeSelector(recorder.get(), &Recorder::stopLoop, loop.get()), 30.0);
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
    ASSERT_EQ(loop->addSource(pair.a, YMakeSelectorMethod(reader.get(), &Recorder::event), 1, "read"), 0);
    ASSERT_EQ(loop->addSource(pair.a, YMakeSelectorMethod(writer.get(), &Recorder::event), 2, "write"), 0);
    // The same source and kind again keeps the first delegate.
    ASSERT_EQ(loop->addSource(pair.a, YMakeSelectorMethod(writer.get(), &Recorder::event), 1, "again"), 0);
    EXPECT_EQ(loop->sourceCount(), 2);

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
    pair.b = nullptr; // closes the peer end
    EXPECT_TRUE(pumpUntil([&] { return !reader->events.empty(); }, 5.0, loop));
    EXPECT_EQ(reader->events[0] & 1, 1);
    EXPECT_EQ(reader->events[0] & 8, 8);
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
    auto delegate = YMakeSelectorMethod(reader.get(), &Recorder::event);
    EXPECT_EQ(loop->addSource(nullptr, delegate, 1, nullptr), kYResultInvalidArguments);
    EXPECT_EQ(loop->addSource(reader, delegate, 1, nullptr), kYResultNotImplemented); // no descriptor
    EXPECT_EQ(loop->removeSource(nullptr, 1), kYResultFail);
    EXPECT_TRUE(log.contains("YIOLoop", kYLogLevelDebug, "trying to remove null source!"));
    EXPECT_EQ(loop->sourceCount(), 0);
}
