#pragma once
// The run loop of the library: bound calls and watched descriptors handed to the thread that runs
// it. The implementation is made through the class factory under the name "YRunLoop", so library
// code never names it; the main thread runs one loop, mainRunLoop, onto which every post to the
// main thread lands (YPerform.h).

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YArray;
class YSelector;
class YString;
template <class... Args> class YSelectorMethod;

class YRunLoop : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Called as (source, ready events): 1 readable, 2 writable, 4 error, 8 end of stream.
    using SourceDelegate = YSelectorMethod<YObject*, int32_t>;
    // Called as (loop, timer id).
    using TimerDelegate = YSelectorMethod<YRunLoop*, int32_t>;
    // Called as (lookup id, host, the addresses found or null).
    using LookupDelegate = YSelectorMethod<int32_t, YString*, YArray*>;

    void* cast(YClassName name) const override;

    // Runs iterations until stopped or, when seconds > 0, until that time has passed; the result
    // is that of the last wait (0, -102 or the poller's failure). A stopped loop returns 0 at once.
    virtual YResult runWithTimeout(double seconds) = 0;
    // runWithTimeout without limit, then stop.
    virtual YResult run() = 0;
    // For good: later posts are refused, queued ones dropped, a running loop returns.
    virtual void stop() = 0;
    virtual bool isStopped() const = 0;

    // Queues the call to run on the loop's thread at its next iteration, never in line. The wait
    // flag is not used. The call's target is kept alive until the call has run; a stopped loop
    // or a target that is already being destroyed drops the call.
    virtual void performSelector(YSelector* performer, bool wait) = 0;
    // The same once the monotonic clock has passed now + seconds.
    virtual void performSelectorAfterDelay(YSelector* performer, double seconds) = 0;

    // Watches a source for kind 2 (write) or 1 (read, also every other value): one that answers
    // MRunLoopSourceNative through the poller, one that answers only MRunLoopSourcePoll by asking
    // it on every pass. The delegate runs on the loop's thread; the same source and kind again
    // keep the first delegate and tag. 0, or the poller's failure (nothing is registered then).
    virtual YResult addSource(YObject* source, SourceDelegate* delegate, int32_t kind, const char* tag) = 0;
    // -1 when that source and kind were not watched.
    virtual YResult removeSource(YObject* source, int32_t kind) = 0;
    // Native and polled registrations.
    virtual int64_t sourceCount() const = 0;
    // Timers and delayed calls still waiting.
    virtual int64_t timerCount() const = 0;

    // A timer due at now + interval (again and again when it repeats; a negative interval counts
    // as 0). The result is its id, counted from 0. The delegate is kept; its target only for
    // each call.
    virtual int64_t addTimer(TimerDelegate* delegate, bool repeats, const char* tag, double interval) = 0;
    // -9 (logged) when no timer has that id.
    virtual YResult removeTimer(int64_t identifier) = 0;
    // Looks the host up on a worker; the delegate hears the answer on the loop's thread. The
    // result is the lookup's id, counted from 0, or -1 when no lookup service is registered.
    virtual int64_t resolveHost(const YString* host, LookupDelegate* delegate, const char* tag) = 0;
    // The delegate of that lookup is never called; nothing happens for an unknown id.
    virtual void cancelResolve(int64_t identifier) = 0;
    // Logs what is still registered, one line each with its tag; an empty loop logs nothing.
    virtual void dumpDebugInfo() = 0;

    // A new loop from the class factory; null when none is registered.
    static YSmartPtr<YRunLoop> create();
    // One process-wide loop made on first use and kept until the process ends.
    static YSmartPtr<YRunLoop> sharedRunLoop();
    // The loop of the main thread, made on first use and kept until the process ends; null when
    // no loop is registered.
    static YSmartPtr<YRunLoop> mainRunLoop();

protected:
    YRunLoop() = default;
};
