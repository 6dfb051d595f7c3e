#include "RizuDuvadudova/Platform/Linux/YIOLoop.h"

#include "RizuDuvadudova/MRunLoopSourcePoll.h"
#include "RizuDuvadudova/Platform/Linux/YMultipleHandleWaitPosix.h"
#include "RizuDuvadudova/Platform/Linux/YSocketPollEpoll.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

const YClassName YIOLoop::kClassName = "YIOLoop";

namespace {

constexpr const char* kYIOLoopTag = "YIOLoop";
constexpr int64_t kIdleWaitMicroseconds = 60000000;
constexpr int64_t kBusyWaitMicroseconds = 10000;
constexpr int64_t kSlowIterationMicroseconds = 100000;
constexpr int kEventBatch = 64;

int32_t normalisedKind(int32_t kind) { return kind == 2 ? 2 : 1; }

// Seconds from now as whole microseconds; nothing below 0, far futures saturate.
uint64_t delayMicroseconds(double seconds)
{
    if (!(seconds > 0)) return 0;
    if (seconds > 1e12) return UINT64_MAX / 4;
    return static_cast<uint64_t>(YTimeIntervalToMicroseconds(seconds));
}

// Real time for the report of slow iterations, which a standing test clock would hide.
int64_t steadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const char* tagText(const char* tag) { return tag ? tag : "<notag>"; }

} // namespace

// Hears lookup answers on the resolver's worker and posts them to the loop. It holds the loop
// unretained, so a lookup in flight never keeps the loop alive; the loop detaches it first thing
// when it is destroyed, and an answer that comes later goes nowhere.
class YIOLoop::LookupRelay : public YObject {
public:
    explicit LookupRelay(YIOLoop* loop) : loop_(loop) {}

    void answered(YRunLoopHostLookup* lookup, YString* host, YArray* addresses)
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // A loop that is being destroyed refuses the post: its target can no longer be retained.
        if (loop_) loop_->performSelector(YMakeSelector(loop_, &YIOLoop::resolveFinished, lookup, host, addresses), false);
    }
    void detach()
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        loop_ = nullptr;
    }

private:
    YMutexInline mutex_;
    YIOLoop* loop_;
};

YIOLoop::YIOLoop() : poller_(YSocketPoll::create()), relay_(YMake<LookupRelay>(this))
{
    observesClock_ = YAddMonotonicClockObserver(&YIOLoop::clockMoved, this);
}

YIOLoop::~YIOLoop()
{
    relay_->detach();
    if (observesClock_) YRemoveMonotonicClockObserver(&YIOLoop::clockMoved, this);
    discardPerforms();
    for (Lookup& entry : lookups_) {
        entry.lookup->cancel();
        if (entry.targetRetained) entry.delegate->releaseTarget();
    }
    lookups_.clear();
    for (Timer& entry : timers_)
        if (entry.performer) entry.performer->releaseTarget();
    timers_.clear();
    for (Registration& registration : native_)
        if (poller_) poller_->removeSource(static_cast<MRunLoopSourceNative*>(registration.source));
    native_.clear();
    polled_.clear();
}

YObject* YIOLoop::create() { return new YIOLoop; }

void YIOLoop::registerClasses()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    factory->registerImplementation(YSocketPollEpoll::kClassName, YSocketPoll::kClassName, &YSocketPollEpoll::create, 1);
    factory->registerImplementation(YMultipleHandleWaitPosix::kClassName, YMultipleHandleWait::kClassName,
                                    &YMultipleHandleWaitPosix::create, 1);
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

bool YIOLoop::dueLater(const Timer& a, const Timer& b) { return a.due > b.due; }

bool YIOLoop::isStopped() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return stopped_;
}

// ---- performs and stop

void YIOLoop::performSelector(YSelector* performer, bool)
{
    if (!performer) return;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (stopped_) {
            YLog(kYIOLoopTag, this, kYLogLevelDebug, "runloop is stopped, ignoring performselector");
            return;
        }
        if (!performer->retainTarget()) return;
        performs_.emplace_back(performer);
    }
    // Woken once the mutex is free: the loop's thread takes it first thing, and woken under it,
    // that thread would only wake to wait for this one.
    if (poller_) poller_->wakeUp();
}

void YIOLoop::performSelectorAfterDelay(YSelector* performer, double seconds)
{
    if (!performer) return;
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_) {
        YLog(kYIOLoopTag, this, kYLogLevelDebug, "runloop is stopped, ignoring performselectorafterdelay");
        return;
    }
    if (!performer->retainTarget()) return;
    addTimerEntry(Timer{-1, 0, YMonotonicMicroseconds() + delayMicroseconds(seconds), 0, false, nullptr, performer,
                        nullptr});
}

void YIOLoop::stop()
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (stopped_) return;
        YLog(kYIOLoopTag, this, kYLogLevelDebug, "stop request for runloop %p", static_cast<void*>(this));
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

// ---- sources

YIOLoop::Registration* YIOLoop::findNative(const void* source, int32_t kind)
{
    for (Registration& registration : native_)
        if (registration.source == source && registration.kind == kind) return &registration;
    return nullptr;
}

std::vector<YIOLoop::Registration>::iterator YIOLoop::findPolled(const void* source, int32_t kind)
{
    return std::find_if(polled_.begin(), polled_.end(), [&](const Registration& registration) {
        return registration.source == source && registration.kind == kind;
    });
}

YResult YIOLoop::addSource(YObject* source, SourceDelegate* delegate, int32_t kind, const char* tag)
{
    if (!source || !delegate) return kYResultInvalidArguments;
    kind = normalisedKind(kind);
    std::lock_guard<YMutexInline> lock(mutex_);
    if (auto* native = YCastPtr<MRunLoopSourceNative>(source)) {
        if (findNative(native, kind)) return kYResultOK;
        if (!poller_) return kYResultFail;
        // epoll keeps one registration per descriptor: the second kind widens the first.
        YResult result = findNative(native, 3 - kind) ? poller_->modifySource(native, 3)
                                                      : poller_->addSource(native, kind);
        if (result != kYResultOK) return result;
        native_.push_back(Registration{source, native, delegate, kind, tag, false});
        return kYResultOK;
    }
    auto* polled = YCastPtr<MRunLoopSourcePoll>(source);
    if (!polled) return kYResultInvalidArguments;
    if (findPolled(polled, kind) != polled_.end()) return kYResultOK;
    polled_.push_back(Registration{source, polled, delegate, kind, tag, false});
    // A blocking wait ends, and the next one is short enough to ask the source again soon.
    if (poller_) poller_->wakeUp();
    return kYResultOK;
}

YResult YIOLoop::removeSource(YObject* source, int32_t kind)
{
    if (!source) {
        YLog(kYIOLoopTag, this, kYLogLevelDebug, "trying to remove null source!");
        return kYResultFail;
    }
    kind = normalisedKind(kind);
    // The removed entry dies after the lock: the source's and delegate's destructors may call
    // back into the loop.
    Registration removed{};
    std::lock_guard<YMutexInline> lock(mutex_);
    if (auto* native = YCastPtr<MRunLoopSourceNative>(source)) {
        Registration* registration = findNative(native, kind);
        if (!registration) return kYResultFail;
        YResult result = findNative(native, 3 - kind) ? poller_->modifySource(native, 3 - kind)
                                                      : poller_->removeSource(native);
        if (result < 0) YLog(kYIOLoopTag, this, kYLogLevelDebug, "deleteEvent failed!");
        removed = std::move(*registration);
        native_.erase(native_.begin() + (registration - native_.data()));
        mutex_.unlock();
        removed = Registration{};
        mutex_.lock();
        return result;
    }
    auto* polled = YCastPtr<MRunLoopSourcePoll>(source);
    auto found = polled ? findPolled(polled, kind) : polled_.end();
    if (found == polled_.end()) {
        YLog(kYIOLoopTag, this, kYLogLevelDebug, "failed to find native source %p for event %d", static_cast<void*>(source),
             kind);
        return kYResultFail;
    }
    removed = std::move(*found);
    polled_.erase(found);
    mutex_.unlock();
    removed = Registration{};
    mutex_.lock();
    return kYResultOK;
}

int64_t YIOLoop::sourceCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return static_cast<int64_t>(native_.size() + polled_.size());
}

// ---- timers

void YIOLoop::addTimerEntry(Timer timer)
{
    timer.sequence = nextSequence_++;
    timers_.push_back(std::move(timer));
    std::push_heap(timers_.begin(), timers_.end(), &YIOLoop::dueLater);
    if (poller_) poller_->wakeUp();
}

int64_t YIOLoop::addTimer(TimerDelegate* delegate, bool repeats, const char* tag, double interval)
{
    if (!delegate) return kYResultInvalidArguments;
    std::lock_guard<YMutexInline> lock(mutex_);
    int64_t id = nextTimerId_++;
    // A negative interval counts as 0: a repeating timer then fires once a pass, never again
    // within the same pass.
    uint64_t step = delayMicroseconds(interval);
    addTimerEntry(Timer{id, 0, YMonotonicMicroseconds() + step, step, repeats, delegate, nullptr, tag});
    return id;
}

YResult YIOLoop::removeTimer(int64_t identifier)
{
    Timer removed{};
    std::lock_guard<YMutexInline> lock(mutex_);
    auto matches = [&](const Timer& timer) { return identifier >= 0 && timer.id == identifier; };
    if (auto found = std::find_if(timers_.begin(), timers_.end(), matches); found != timers_.end()) {
        removed = std::move(*found);
        timers_.erase(found);
        std::make_heap(timers_.begin(), timers_.end(), &YIOLoop::dueLater);
    } else if (auto due = std::find_if(firing_.begin(), firing_.end(), matches); due != firing_.end()) {
        removed = std::move(*due);
        firing_.erase(due);
    } else {
        YLog(kYIOLoopTag, this, kYLogLevelDebug, "timer entry %d not found", static_cast<int>(identifier));
        return kYResultNotFound;
    }
    mutex_.unlock();
    removed = Timer{};
    mutex_.lock();
    return kYResultOK;
}

int64_t YIOLoop::timerCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return static_cast<int64_t>(timers_.size() + firing_.size());
}

// ---- host lookups

int64_t YIOLoop::resolveHost(const YString* host, LookupDelegate* delegate, const char* tag)
{
    if (!host || !delegate) return kYResultInvalidArguments;
    std::lock_guard<YMutexInline> lock(mutex_);
    YSmartPtr<YRunLoopHostLookup> lookup = YRunLoopHostLookup::create();
    if (!lookup) {
        YLog(kYIOLoopTag, this, kYLogLevelDebug, "no host lookup service for %s", host->UTF8String());
        return kYResultFail;
    }
    int64_t id = nextLookupId_++;
    lookups_.push_back(Lookup{id, delegate, delegate->retainTarget(), lookup, tag});
    lookup->resolveAsync(host, YMakeSelectorMethod(relay_.get(), &LookupRelay::answered));
    return id;
}

void YIOLoop::cancelResolve(int64_t identifier)
{
    Lookup removed{};
    std::lock_guard<YMutexInline> lock(mutex_);
    auto found = std::find_if(lookups_.begin(), lookups_.end(),
                              [&](const Lookup& entry) { return entry.id == identifier; });
    if (found == lookups_.end()) return;
    removed = std::move(*found);
    lookups_.erase(found);
    removed.lookup->cancel();
    mutex_.unlock();
    if (removed.targetRetained) removed.delegate->releaseTarget();
    removed = Lookup{};
    mutex_.lock();
}

void YIOLoop::resolveFinished(YRunLoopHostLookup* lookup, YString* host, YArray* addresses)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    auto found = std::find_if(lookups_.begin(), lookups_.end(),
                              [&](const Lookup& entry) { return entry.lookup.get() == lookup; });
    if (found == lookups_.end()) return; // cancelled meanwhile
    Lookup entry = std::move(*found);
    lookups_.erase(found);
    entry.lookup->cancel();
    mutex_.unlock();
    if (entry.targetRetained) {
        entry.delegate->perform(static_cast<int32_t>(entry.id), host, addresses);
        entry.delegate->releaseTarget();
    }
    entry = Lookup{};
    mutex_.lock();
}

// ---- debug dump

void YIOLoop::dumpDebugInfo()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    bool held = !native_.empty() || !polled_.empty() || !timers_.empty() || !firing_.empty() || !lookups_.empty();
    if (held || !performs_.empty()) YLog(kYIOLoopTag, this, kYLogLevelDebug, "RunLoop %p debug info:", static_cast<void*>(this));
    for (auto it = native_.rbegin(); it != native_.rend(); ++it)
        YLog(kYIOLoopTag, this, kYLogLevelDebug, "non free native source %s", tagText(it->tag));
    for (auto it = polled_.rbegin(); it != polled_.rend(); ++it)
        YLog(kYIOLoopTag, this, kYLogLevelDebug, "non free poll source %s", tagText(it->tag));
    std::vector<const Timer*> timers;
    for (const Timer& timer : timers_) timers.push_back(&timer);
    for (const Timer& timer : firing_) timers.push_back(&timer);
    std::sort(timers.begin(), timers.end(), [](const Timer* a, const Timer* b) { return a->sequence > b->sequence; });
    for (const Timer* timer : timers) YLog(kYIOLoopTag, this, kYLogLevelDebug, "timer %s", tagText(timer->tag));
    for (auto it = lookups_.rbegin(); it != lookups_.rend(); ++it)
        YLog(kYIOLoopTag, this, kYLogLevelDebug, "resolve %s", tagText(it->tag));
    for (size_t i = 0; i < performs_.size(); ++i) YLog(kYIOLoopTag, this, kYLogLevelDebug, "selector");
}

// ---- running

YResult YIOLoop::run()
{
    YResult result = runWithTimeout(-1.0);
    stop();
    return result;
}

int64_t YIOLoop::blockingTimeout(uint64_t start, int64_t limit) const
{
    int64_t timeout = kIdleWaitMicroseconds;
    if (busy_ || !poller_ || !poller_->canWakeUp()) timeout = kBusyWaitMicroseconds;
    if (limit > 0) {
        int64_t left = limit - static_cast<int64_t>(YMonotonicMicroseconds() - start);
        timeout = std::min(timeout, left);
    }
    return std::max<int64_t>(timeout, 0);
}

YResult YIOLoop::runWithTimeout(double seconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_) return kYResultOK;
    uint64_t start = YMonotonicMicroseconds();
    int64_t limit = seconds > 0 ? static_cast<int64_t>(std::min(seconds, 9e12) * 1e6) : 0;
    YResult result = iterate(0);
    while (result == kYResultOK || result == kYResultSocketEmpty) {
        if (stopped_) break;
        // At the limit counts as past it: a test clock standing exactly there would otherwise
        // spin on waits of 0.
        if (limit > 0 && static_cast<int64_t>(YMonotonicMicroseconds() - start) >= limit) break;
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

int YIOLoop::pollDescriptor() const { return poller_ ? poller_->descriptor() : -1; }

int64_t YIOLoop::hostWaitMicroseconds() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!performs_.empty() || !firing_.empty()) return 0;
    if (!polled_.empty() || !poller_ || !poller_->canWakeUp()) return kBusyWaitMicroseconds;
    if (timers_.empty()) return kIdleWaitMicroseconds;
    // A timer is due once the clock has passed its time; a moved test clock wakes the poller.
    uint64_t now = YMonotonicMicroseconds();
    uint64_t due = timers_.front().due;
    if (due < now) return 0;
    return static_cast<int64_t>(std::min<uint64_t>(due - now + 1, kIdleWaitMicroseconds));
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
        YLog(kYIOLoopTag, this, kYLogLevelDebug, "poll %s failed!", poller_->className());
        return result;
    }
    int64_t began = steadyMicroseconds();
    if (result == kYResultOK)
        for (int64_t i = 0; i < std::min<int64_t>(count, kEventBatch); ++i) dispatchEvent(events[i].source, events[i].flags);
    bool polled = pollPass();
    performPass();
    bool timed = timerPass();
    busy_ = polled || timed;
    int64_t spent = steadyMicroseconds() - began;
    if (spent > kSlowIterationMicroseconds)
        YLog(kYIOLoopTag, this, kYLogLevelDebug, "epic ioloop iteration %lld ms", static_cast<long long>(spent / 1000));
    return result;
}

void YIOLoop::dispatchEvent(void* source, int32_t flags)
{
    int32_t extra = flags & (YSocketPoll::kEventError | YSocketPoll::kEventEndOfFile);
    int32_t kinds = flags & (YSocketPoll::kEventRead | YSocketPoll::kEventWrite);
    // An error or hang-up that epoll reports alone (a pipe whose writer closed) goes to every
    // registration of the source, so that it learns the state and stops watching; epoll would
    // repeat the event until then.
    if (kinds == 0 && extra != 0) {
        if (findNative(source, 1)) kinds |= 1;
        if (findNative(source, 2)) kinds |= 2;
        if (kinds == 0) kinds = 1; // reported below as not found
    }
    if (kinds & 1) fireNative(source, 1, 1 | extra);
    if (kinds & 2) fireNative(source, 2, 2 | extra);
}

void YIOLoop::fireNative(void* source, int32_t kind, int32_t flags)
{
    // Compared by address only: the source may have been removed, and freed, earlier in the batch.
    Registration* registration = findNative(source, kind);
    if (!registration) {
        YLog(kYIOLoopTag, this, kYLogLevelDebug, "{%p} warn: entry not found for %p", static_cast<void*>(this), source);
        return;
    }
    YSmartPtr<SourceDelegate> delegate = registration->delegate;
    YSmartPtr<YObject> object = registration->object;
    if (!delegate->retainTarget()) return;
    mutex_.unlock();
    delegate->perform(object, flags);
    delegate->releaseTarget();
    delegate = nullptr;
    object = nullptr;
    mutex_.lock();
}

bool YIOLoop::pollPass()
{
    if (polled_.empty()) return false;
    for (Registration& registration : polled_) registration.visited = false;
    // From the newest; after every call the walk starts again, because the delegate may have
    // added or removed registrations. Sources are asked with the mutex released: a stream that
    // answers takes its own lock, and may hold it while it calls the loop.
    bool restart = true;
    while (restart) {
        restart = false;
        for (size_t i = polled_.size(); i-- > 0;) {
            Registration& registration = polled_[i];
            if (registration.visited) continue;
            registration.visited = true;
            YSmartPtr<YObject> object = registration.object;
            auto* source = static_cast<MRunLoopSourcePoll*>(registration.source);
            int32_t kind = registration.kind;
            YSmartPtr<SourceDelegate> delegate = registration.delegate;
            mutex_.unlock();
            int32_t flags = source->poll(kind);
            bool called = flags != 0 && delegate->retainTarget();
            if (called) {
                delegate->perform(object, flags);
                delegate->releaseTarget();
            }
            delegate = nullptr;
            object = nullptr;
            mutex_.lock();
            // Asking alone changes nothing, but the lock was let go: look at the list afresh.
            restart = true;
            break;
        }
    }
    return true;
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

bool YIOLoop::timerPass()
{
    if (timers_.empty() && firing_.empty()) return false;
    uint64_t now = YMonotonicMicroseconds();
    // Everything due at this reading leaves the heap for the pass, then fires newest first. A
    // delegate may remove entries still waiting in the pass (removeTimer looks there too); what
    // is added meanwhile is due at the earliest now, which is not past now.
    size_t before = firing_.size();
    while (!timers_.empty() && now > timers_.front().due) {
        std::pop_heap(timers_.begin(), timers_.end(), &YIOLoop::dueLater);
        firing_.push_back(std::move(timers_.back()));
        timers_.pop_back();
    }
    std::sort(firing_.begin() + static_cast<std::ptrdiff_t>(before), firing_.end(),
              [](const Timer& a, const Timer& b) { return a.sequence < b.sequence; });
    while (!firing_.empty()) {
        Timer timer = std::move(firing_.back());
        firing_.pop_back();
        fireTimer(std::move(timer), now);
    }
    return true;
}

void YIOLoop::fireTimer(Timer timer, uint64_t now)
{
    if (timer.performer) {
        // The target was retained when the call was posted.
        YSmartPtr<YSelector> performer = std::move(timer.performer);
        mutex_.unlock();
        performer->perform();
        performer->releaseTarget();
        performer = nullptr;
        mutex_.lock();
        return;
    }
    YSmartPtr<TimerDelegate> delegate = timer.delegate;
    int32_t id = static_cast<int32_t>(timer.id);
    // A repeating timer is rescheduled from this pass's reading before it is called, so that it
    // may remove itself; a one-shot one is gone before its call.
    if (timer.repeats) {
        timer.due = now + timer.interval;
        timers_.push_back(std::move(timer));
        std::push_heap(timers_.begin(), timers_.end(), &YIOLoop::dueLater);
    }
    if (!delegate->retainTarget()) return;
    YSmartPtr<YIOLoop> self(this);
    mutex_.unlock();
    delegate->perform(this, id);
    delegate->releaseTarget();
    delegate = nullptr;
    mutex_.lock();
}
