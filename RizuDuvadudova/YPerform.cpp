#include "RizuDuvadudova/YPerform.h"

#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YThread.h"

#include <mutex>

namespace {

// What a caller blocked in YPerformOnMainThread waits for: the call has run, or the loop has let
// go of it without running it.
class YMainThreadWait : public YObject {
public:
    void finish()
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        finished_ = true;
        condition_.broadcast();
    }
    void waitUntilFinished()
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        while (!finished_) condition_.wait(&mutex_, -1.0);
    }

private:
    YMutexInline mutex_;
    YConditionInline condition_;
    bool finished_ = false;
};

// The call handed to the main loop for a waiting caller. Whether the loop runs it or drops it
// (stopped loop, dead target, loop destroyed with the call still queued), the caller is released:
// after the call on the one path, by the destructor on every path.
class YMainThreadWaitingCall final : public YSelector {
public:
    YMainThreadWaitingCall(YSelector* call, YMainThreadWait* wait) : call_(call), wait_(wait) {}
    ~YMainThreadWaitingCall() override { wait_->finish(); }

    void perform() const override
    {
        call_->perform();
        wait_->finish();
    }
    bool isTarget(const void* object) const override { return call_->isTarget(object); }
    bool retainTarget() const override { return call_->retainTarget(); }
    void releaseTarget() const override { call_->releaseTarget(); }

private:
    YSmartPtr<YSelector> call_;
    YSmartPtr<YMainThreadWait> wait_;
};

YSmartPtr<YRunLoop> mainLoopOrLog()
{
    YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop();
    if (!loop) YLog("YRunLoop", nullptr, kYLogLevelWarn, "no run loop is registered, dropping a main-thread call");
    return loop;
}

} // namespace

void YPerformOnMainThread(YSelector* selector, bool wait)
{
    if (!selector) return;
    if (wait && YThread::isMainThread()) {
        YSmartPtr<YSelector> hold(selector);
        selector->perform();
        return;
    }
    YSmartPtr<YRunLoop> loop = mainLoopOrLog();
    if (!loop) return;
    if (!wait) {
        loop->performSelector(selector, false);
        return;
    }
    YSmartPtr<YMainThreadWait> waitState = YMake<YMainThreadWait>();
    {
        YSmartPtr<YSelector> call = YMake<YMainThreadWaitingCall>(selector, waitState);
        loop->performSelector(call, false);
    }
    waitState->waitUntilFinished();
}

void YPerformOnMainThreadAfterDelay(YSelector* selector, double seconds)
{
    if (!selector) return;
    if (YSmartPtr<YRunLoop> loop = mainLoopOrLog()) loop->performSelectorAfterDelay(selector, seconds);
}

void YPerformOnRunLoop(YSelector* selector, YRunLoop* runLoop, bool wait)
{
    if (runLoop) {
        if (selector) runLoop->performSelector(selector, wait);
    } else {
        YPerformOnMainThread(selector, wait);
    }
}

void YPerformOnRunLoopAfterDelay(YSelector* selector, YRunLoop* runLoop, double seconds)
{
    if (runLoop) {
        if (selector) runLoop->performSelectorAfterDelay(selector, seconds);
    } else {
        YPerformOnMainThreadAfterDelay(selector, seconds);
    }
}
