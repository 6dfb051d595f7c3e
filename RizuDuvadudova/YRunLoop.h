#pragma once
// The run loop of the library: bound calls and watched descriptors handed to the thread that runs
// it. The implementation is made through the class factory under the name "YRunLoop", so library
// code never names it; the main thread runs one loop, mainRunLoop, onto which every post to the
// main thread lands (YPerform.h).

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YSelector;
template <class... Args> class YSelectorMethod;

class YRunLoop : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Called as (source, ready events): 1 readable, 2 writable, 4 error, 8 end of stream.
    using SourceDelegate = YSelectorMethod<YObject*, int32_t>;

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

    // Watches a source that answers MRunLoopSourceNative for kind 1 (read) or 2 (write); the
    // delegate runs on the loop's thread. 0, or the poller's failure (nothing is registered then).
    virtual YResult addSource(YObject* source, SourceDelegate* delegate, int32_t kind, const char* tag) = 0;
    // -1 when that source and kind were not watched.
    virtual YResult removeSource(YObject* source, int32_t kind) = 0;
    virtual int64_t sourceCount() const = 0;
    // Delayed calls still waiting.
    virtual int64_t timerCount() const = 0;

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
