#include "RizuDuvadudova/Platform/Linux/YIOLoop.h"

#include "RizuDuvadudova/Platform/Linux/YSocketPollEpoll.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

const YClassName YIOLoop::kClassName = "YIOLoop";

namespace {

constexpr const char* kTag = "YIOLoop";
constexpr int64_t kMaximumBlockMicroseconds = 60000000;
constexpr int64_t kSlowIterationMicroseconds = 100000;
constexpr int kEventBatch = 64;

int32_t normalisedKind(int32_t kind) { return kind == 2 ? 2 : 1; }

uint64_t delayMicroseconds(double seconds)
{
    if (!(seconds > 0)) return 0;
    if (seconds > 1e12) return UINT64_MAX / 2;
    return static_cast<uint64_t>(std::llround(seconds * 1e6));
}

// Real time for the loop's own measurements when the test clock stands still.
int64_t steadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

YIOLoop::YIOLoop() : poller_(YSocketPoll::create())
{
    observesClock_ = YAddMonotonicClockObserver(&YIOLoop::clockMoved, this);
}

YIOLoop::~YIOLoop()
{
    if (observesClock_) YRemoveMonotonicClockObserver(&YIOLoop::clockMoved, this);
    discardPerforms();
    for (Delayed& entry : delayed_) entry.performer->releaseTarget();
    delayed_.clear();
    for (Registration& registration : native_)
        if (poller_) poller_->removeSource(registration.source);
    native_.clear();
}

YObject* YIOLoop::create() { return new YIOLoop; }

void YIOLoop::registerClasses()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    factory->registerImplementation(YSocketPollEpoll::kClassName, YSocketPoll::kClassName, &YSocketPollEpoll::create, 1);
    factory->registerImplementation(kClassName, YRunLoop::kClassName, &YIOLoop::create, 1);
}

void* YIOLoop::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YRunLoop::cast(name);
}

void YIOLoop::clockMoved(void* context)
{
    auto* loop = static_cast<YIOLoop*>(context);
    if (loop->poller_) loop->poller_->wakeUp();
}

bool YIOLoop::laterThan(const Delayed& a, const Delayed& b)
{
    if (a.due != b.due) return a.due > b.due;
    return a.sequence > b.sequence;
}

bool YIOLoop::isStopped() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return stopped_;
}

void YIOLoop::performSelector(YSelector* performer, bool)
{
    if (!performer) return;
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_) {
        YLog(kTag, this, kYLogLevelDebug, "runloop is stopped, ignoring performselector");
        return;
    }
    if (!performer->retainTarget()) return;
    performs_.emplace_back(performer);
    if (poller_) poller_->wakeUp();
}

void YIOLoop::performSelectorAfterDelay(YSelector* performer, double seconds)
{
    if (!performer) return;
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_) {
        YLog(kTag, this, kYLogLevelDebug, "runloop is stopped, ignoring performselectorafterdelay");
        return;
    }
    if (!performer->retainTarget()) return;
    delayed_.push_back(Delayed{YMonotonicMicroseconds() + delayMicroseconds(seconds), nextSequence_++, performer});
    std::push_heap(delayed_.begin(), delayed_.end(), &YIOLoop::laterThan);
    if (poller_) poller_->wakeUp();
}

void YIOLoop::stop()
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (stopped_) return;
        YLog(kTag, this, kYLogLevelDebug, "stop request for runloop %p", static_cast<void*>(this));
        stopped_ = true;
        discardPerforms();
    }
    if (poller_) poller_->wakeUp();
}

void YIOLoop::discardPerforms()
{
    // Taken out first: releasing a call may run destructors that post again (and are refused).
    std::deque<YSmartPtr<YSelector>> dropped;
    dropped.swap(performs_);
    for (auto& performer : dropped) performer->releaseTarget();
}

YIOLoop::Registration* YIOLoop::findNative(const MRunLoopSourceNative* source, int32_t kind)
{
    for (Registration& registration : native_)
        if (registration.source == source && registration.kind == kind) return &registration;
    return nullptr;
}

YResult YIOLoop::addSource(YObject* source, SourceDelegate* delegate, int32_t kind, const char* tag)
{
    if (!source || !delegate) return kYResultInvalidArguments;
    auto* native = YCastPtr<MRunLoopSourceNative>(source);
    // Polled sources (objects without a descriptor) are not served by this loop yet.
    if (!native) return kYResultNotImplemented;
    kind = normalisedKind(kind);
    std::lock_guard<YMutexInline> lock(mutex_);
    if (findNative(native, kind)) return kYResultOK;
    if (!poller_) return kYResultFail;
    YResult result = findNative(native, 3 - kind) ? poller_->modifySource(native, 3)
                                                  : poller_->addSource(native, kind);
    if (result != kYResultOK) return result;
    native_.push_back(Registration{source, native, delegate, kind, tag});
    return kYResultOK;
}

YResult YIOLoop::removeSource(YObject* source, int32_t kind)
{
    if (!source) {
        YLog(kTag, this, kYLogLevelDebug, "trying to remove null source!");
        return kYResultFail;
    }
    auto* native = YCastPtr<MRunLoopSourceNative>(source);
    kind = normalisedKind(kind);
    Registration removed{};
    YResult result;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        Registration* registration = native ? findNative(native, kind) : nullptr;
        if (!registration) {
            YLog(kTag, this, kYLogLevelDebug, "failed to find native source %p for event %d",
                 static_cast<void*>(source), kind);
            return kYResultFail;
        }
        result = findNative(native, 3 - kind) ? poller_->modifySource(native, 3 - kind)
                                              : poller_->removeSource(native);
        if (result < 0) YLog(kTag, this, kYLogLevelDebug, "deleteEvent failed!");
        removed = std::move(*registration);
        native_.erase(native_.begin() + (registration - native_.data()));
    }
    // The source and delegate go after the lock: their destructors may call back into the loop.
    return result;
}

int64_t YIOLoop::sourceCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return static_cast<int64_t>(native_.size());
}

int64_t YIOLoop::timerCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return static_cast<int64_t>(delayed_.size());
}

YResult YIOLoop::run()
{
    YResult result = runWithTimeout(-1.0);
    stop();
    return result;
}

int64_t YIOLoop::blockingTimeout(uint64_t start, int64_t limit) const
{
    int64_t timeout = kMaximumBlockMicroseconds;
    if (!poller_ || !poller_->canWakeUp()) timeout = 10000;
    uint64_t now = YMonotonicMicroseconds();
    if (!delayed_.empty()) {
        // A test clock that moves wakes the poller; without that notice, look again every 10 ms.
        int64_t untilDue = delayed_.front().due >= now ? static_cast<int64_t>(delayed_.front().due - now) + 1 : 0;
        timeout = std::min(timeout, observesClock_ ? untilDue : std::min<int64_t>(untilDue, 10000));
    }
    if (limit > 0) {
        int64_t left = limit - static_cast<int64_t>(now - start);
        timeout = std::min(timeout, std::max<int64_t>(left, 0));
    }
    return std::max<int64_t>(timeout, 0);
}

YResult YIOLoop::runWithTimeout(double seconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_) return kYResultOK;
    uint64_t start = YMonotonicMicroseconds();
    int64_t limit = seconds > 0 ? static_cast<int64_t>(seconds * 1e6) : 0;
    YResult result = iterate(0);
    while (true) {
        if (result != kYResultOK && result != kYResultSocketEmpty) break;
        if (stopped_) break;
        if (limit > 0 && static_cast<int64_t>(YMonotonicMicroseconds() - start) > limit) break;
        result = iterate(result == kYResultOK ? 0 : blockingTimeout(start, limit));
    }
    return result;
}

YResult YIOLoop::runOnce(int64_t maxWaitMicroseconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_) return kYResultOK;
    int64_t timeout = std::min(std::max<int64_t>(maxWaitMicroseconds, 0), blockingTimeout(0, 0));
    if (!performs_.empty()) timeout = 0;
    return iterate(timeout);
}

YResult YIOLoop::iterate(int64_t timeoutMicroseconds)
{
    if (!poller_) return kYResultFail;
    YSocketPollEvent events[kEventBatch];
    int64_t count = 0;
    YResult result;
    if (timeoutMicroseconds > 0) {
        mutex_.unlock();
        result = poller_->wait(events, kEventBatch, &count, timeoutMicroseconds);
        mutex_.lock();
    } else {
        result = poller_->wait(events, kEventBatch, &count, 0);
    }
    if (result != kYResultOK && result != kYResultSocketEmpty) {
        YLog(kTag, this, kYLogLevelDebug, "poll %s failed!", poller_->className());
        return result;
    }
    int64_t began = steadyMicroseconds();
    for (int64_t i = 0; i < count; ++i) {
        int32_t extra = events[i].flags & (YSocketPoll::kEventError | YSocketPoll::kEventEndOfFile);
        if (events[i].flags & YSocketPoll::kEventRead) fireNative(events[i].source, 1, 1 | extra);
        if (events[i].flags & YSocketPoll::kEventWrite) fireNative(events[i].source, 2, 2 | extra);
    }
    performPass();
    timerPass();
    int64_t spent = steadyMicroseconds() - began;
    if (spent > kSlowIterationMicroseconds)
        YLog(kTag, this, kYLogLevelDebug, "epic ioloop iteration %lld ms", static_cast<long long>(spent / 1000));
    return result;
}

void YIOLoop::fireNative(void* source, int32_t kind, int32_t flags)
{
    Registration* registration = findNative(static_cast<MRunLoopSourceNative*>(source), kind);
    if (!registration) {
        YLog(kTag, this, kYLogLevelDebug, "{%p} warn: entry not found for %p", static_cast<void*>(this), source);
        return;
    }
    YSmartPtr<SourceDelegate> delegate = registration->delegate;
    YSmartPtr<YObject> object = registration->object;
    if (!delegate->retainTarget()) return;
    mutex_.unlock();
    delegate->perform(object, flags);
    delegate->releaseTarget();
    mutex_.lock();
}

void YIOLoop::performPass()
{
    while (!performs_.empty()) {
        YSmartPtr<YSelector> performer = std::move(performs_.front());
        performs_.pop_front();
        mutex_.unlock();
        performer->perform();
        performer->releaseTarget();
        performer = nullptr;
        mutex_.lock();
    }
}

void YIOLoop::timerPass()
{
    uint64_t now = YMonotonicMicroseconds();
    while (!delayed_.empty() && now > delayed_.front().due) {
        std::pop_heap(delayed_.begin(), delayed_.end(), &YIOLoop::laterThan);
        YSmartPtr<YSelector> performer = std::move(delayed_.back().performer);
        delayed_.pop_back();
        mutex_.unlock();
        performer->perform();
        performer->releaseTarget();
        performer = nullptr;
        mutex_.lock();
    }
}
