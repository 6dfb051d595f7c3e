/*
 * Multiplexes descriptor readiness, timers and cross-thread wakes through one epoll set. Each
 * entry carries a 64-bit tag that wait uses to tell them apart: 0 for the wake eventfd, an odd
 * number for a timer, otherwise the source pointer. The maps of watches and timers mirror what the
 * kernel holds and are guarded by mutex_, while waking uses only an atomic flag and the eventfd.
 * wait blocks without the mutex and takes it to turn kernel events into records.
 */
#include "RizuDuvadudova/Platform/Linux/YSocketPollEpoll.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResultPosix.h"
#include "RizuDuvadudova/YTime.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

const YClassName YSocketPollEpoll::kClassName = "YSocketPollEpoll";

namespace {

// Events beyond this number are not lost: the watches are level-triggered, so they are reported by
// a later wait.
constexpr int kMaximumEvents = 64;
constexpr const char* kYSocketPollEpollTag = "YSocketPollEpoll";

// EPOLLRDHUP comes with reading to report that the peer has stopped sending. EPOLLERR and EPOLLHUP
// need no bit, as epoll always reports them.
uint32_t epollMask(int32_t events)
{
    uint32_t mask = 0;
    if (events & YSocketPoll::kEventRead) mask |= EPOLLIN | EPOLLRDHUP;
    if (events & YSocketPoll::kEventWrite) mask |= EPOLLOUT;
    return mask;
}

} // namespace

YSocketPollEpoll::YSocketPollEpoll()
{
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    // Non-blocking, so that draining it in wait cannot stall while the mutex is held.
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_ >= 0 && wake_ >= 0) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.ptr = nullptr;
        if (epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event) != 0)
            YLog(kYSocketPollEpollTag, this, kYLogLevelDebug, "failed to watch the wake descriptor with code %d",
                 YResultPosix::lastError());
    } else {
        YLog(kYSocketPollEpollTag, this, kYLogLevelWarn, "failed to create the poller with code %d", YResultPosix::lastError());
    }
}

YSocketPollEpoll::~YSocketPollEpoll()
{
    // The timers still listed are the repeating ones and the one-shots not yet taken by a wait;
    // each holds an open descriptor.
    for (auto& [identifier, timer] : timers_) close(timer.descriptor);
    if (wake_ >= 0) close(wake_);
    if (epoll_ >= 0) close(epoll_);
}

YObject* YSocketPollEpoll::create() { return new YSocketPollEpoll; }

void* YSocketPollEpoll::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YSocketPoll::cast(name);
}

bool YSocketPollEpoll::canHandle(const YObject* source) const
{
    return source && source->cast(MRunLoopSourceNative::kClassName) != nullptr;
}

// A result of 0 means the descriptor is not in the epoll set, as apply erases an entry whose
// events drop to 0. The caller holds mutex_.
int32_t YSocketPollEpoll::watchedEvents(int descriptor) const
{
    auto found = watches_.find(descriptor);
    return found == watches_.end() ? 0 : found->second.events;
}

// Moves a descriptor from its current events to the given ones. The map changes only after the
// kernel has accepted the change, so a failure leaves both as they were. The caller holds mutex_.
YResult YSocketPollEpoll::apply(int descriptor, MRunLoopSourceNative* source, int32_t events)
{
    int32_t current = watchedEvents(descriptor);
    // Also catches 0 to 0, which would otherwise be taken for an add below.
    if (current == events) return kYResultOK;
    epoll_event event{};
    event.events = epollMask(events);
    // wait reads this pointer back as a tag, so it must be neither null nor odd.
    event.data.ptr = source;
    // From 0 to 1 is an add, from 1 to 3 a modification, from 1 to 0 a removal.
    int operation = current == 0 ? EPOLL_CTL_ADD : (events == 0 ? EPOLL_CTL_DEL : EPOLL_CTL_MOD);
    if (epoll_ctl(epoll_, operation, descriptor, &event) != 0) {
        YResult result = YResultPosix::lastError();
        YLog(kYSocketPollEpollTag, this, kYLogLevelDebug, "failed to add kevent with code %d", result);
        return kYResultFail;
    }
    if (events == 0) watches_.erase(descriptor);
    else watches_[descriptor] = Watch{source, events};
    return kYResultOK;
}

YResult YSocketPollEpoll::addSource(MRunLoopSourceNative* source, int32_t events)
{
    if (!source) return kYResultInvalidArguments;
    std::lock_guard<YMutexInline> lock(mutex_);
    int descriptor = source->nativeDescriptor();
    if (descriptor < 0) return kYResultBadDescriptor;
    events &= kEventRead | kEventWrite;
    // New events join the watched ones: write (2) added to read (1) gives 3.
    return apply(descriptor, source, watchedEvents(descriptor) | events);
}

YResult YSocketPollEpoll::modifySource(MRunLoopSourceNative* source, int32_t events)
{
    if (!source) return kYResultInvalidArguments;
    std::lock_guard<YMutexInline> lock(mutex_);
    int descriptor = source->nativeDescriptor();
    if (descriptor < 0) return kYResultBadDescriptor;
    // Read first, then write, as two separate changes: dropping an event that is not watched
    // fails and ends the call, leaving the earlier change in place.
    for (int32_t bit : {kEventRead, kEventWrite}) {
        int32_t current = watchedEvents(descriptor);
        if (events & bit) {
            if (YResult result = apply(descriptor, source, current | bit); result != kYResultOK) return result;
        } else {
            if (!(current & bit)) return kYResultFail;
            if (YResult result = apply(descriptor, source, current & ~bit); result != kYResultOK) return result;
        }
    }
    return kYResultOK;
}

YResult YSocketPollEpoll::removeSource(MRunLoopSourceNative* source)
{
    if (!source) return kYResultOK;
    std::lock_guard<YMutexInline> lock(mutex_);
    int descriptor = source->nativeDescriptor();
    // Negative descriptors are refused when watches are made, so a source that reports one has no
    // entry and nothing happens.
    if (watchedEvents(descriptor) != 0) {
        epoll_ctl(epoll_, EPOLL_CTL_DEL, descriptor, nullptr);
        watches_.erase(descriptor);
    }
    return kYResultOK;
}

YResult YSocketPollEpoll::wait(YSocketPollEvent* events, int64_t capacity, int64_t* count,
                               int64_t timeoutMicroseconds)
{
    if (count) *count = 0;
    if (!events || capacity <= 0) return kYResultInvalidArguments;
    epoll_event ready[kMaximumEvents];
    int asked = static_cast<int>(std::min<int64_t>(capacity, kMaximumEvents));
    // Rounded up, so that a wait for a deadline never ends just before it.
    int64_t milliseconds = timeoutMicroseconds <= 0 ? 0 : (timeoutMicroseconds + 999) / 1000;
    // The cap keeps the conversion to int from giving a negative number, which epoll_wait takes as
    // no time limit. For example, 1500 microseconds arrive here as 2 milliseconds.
    int timeout = static_cast<int>(std::min<int64_t>(milliseconds, INT32_MAX));
    int found = epoll_wait(epoll_, ready, asked, timeout);
    if (found < 0) {
        // A signal is reported like an empty wait, not as an error; the time left is not waited
        // out here.
        if (errno == EINTR) return kYResultSocketEmpty;
        return YResultPosix::lastError();
    }
    int64_t made = 0;
    // Taken only after the blocking call, so other threads can add and remove sources and timers
    // while this one sleeps.
    std::lock_guard<YMutexInline> lock(mutex_);
    for (int i = 0; i < found; ++i) {
        uint64_t data = ready[i].data.u64;
        if (data == 0) {
            // Drain first, then clear: a wake that lands in between is not lost, because whatever
            // it announces was queued before it and is served after this wait anyway.
            uint64_t value;
            [[maybe_unused]] ssize_t drained = read(wake_, &value, sizeof value);
            wakePending_.store(false, std::memory_order_seq_cst);
            continue;
        }
        if (data & 1) {
            // made advances only for a filled record, so skipped events leave no gaps. It cannot
            // pass capacity, because epoll_wait was asked for no more than that.
            if (takeTimer(data >> 1, &events[made])) ++made;
            continue;
        }
        uint32_t mask = ready[i].events;
        int32_t flags = 0;
        if (mask & EPOLLIN) flags |= kEventRead;
        if (mask & EPOLLOUT) flags |= kEventWrite;
        if (mask & EPOLLERR) flags |= kEventError;
        // End of file is reported only when nothing else is: EPOLLIN with EPOLLHUP gives 1, so
        // remaining data is read first, and EPOLLHUP alone gives 8.
        if (flags == 0 && (mask & (EPOLLHUP | EPOLLRDHUP))) flags = kEventEndOfFile;
        if (flags == 0) continue;
        events[made].source = ready[i].data.ptr;
        events[made].flags = flags;
        ++made;
    }
    if (count) *count = made;
    // A wait ended only by a wake, or by a timer that is already gone, counts as empty.
    return made > 0 ? kYResultOK : kYResultSocketEmpty;
}

bool YSocketPollEpoll::canWakeUp() const { return wake_ >= 0; }
// An epoll descriptor can itself be polled, and is readable while an entry in its set is ready.
int YSocketPollEpoll::descriptor() const { return epoll_; }

// Only the call that turns the flag from false to true writes; three wakes before one wait cost
// one write. The flag is cleared in wait, after the drain.
void YSocketPollEpoll::wakeUp()
{
    // Lock-free: a clock observer calls this on the thread that advances a test clock.
    if (wakePending_.exchange(true, std::memory_order_seq_cst)) return;
    // An eventfd takes an 8-byte number and stays readable until it is read, so a wake sent before
    // the wait begins still ends it.
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(wake_, &one, sizeof one);
}

bool YSocketPollEpoll::supportsTimers() const { return true; }

YResult YSocketPollEpoll::addTimer(uint64_t* identifier, bool repeats, void* userValue, double interval)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    int64_t microseconds = YTimeIntervalToMicroseconds(interval);
    // A timerfd set to 0 is disarmed: the shortest period stands in for it.
    if (microseconds < 1) microseconds = 1;
    itimerspec period{};
    // 1500000 microseconds become 1 second and 500000000 nanoseconds; tv_nsec must stay below one
    // second.
    period.it_value.tv_sec = static_cast<time_t>(microseconds / 1000000);
    period.it_value.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000;
    // Left at zero, the interval makes the timer expire once.
    if (repeats) period.it_interval = period.it_value;
    int descriptor = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    uint64_t id = nextTimerId_;
    epoll_event event{};
    event.events = EPOLLIN;
    // Timer 5 gets tag 11, and wait recovers 5 by shifting right one bit. The odd value keeps it
    // apart from source pointers and the wake tag.
    event.data.u64 = id * 2 + 1;
    if (descriptor < 0 || timerfd_settime(descriptor, 0, &period, nullptr) != 0 ||
        epoll_ctl(epoll_, EPOLL_CTL_ADD, descriptor, &event) != 0) {
        YLog(kYSocketPollEpollTag, this, kYLogLevelDebug, "failed to add timer kevent with code %d", YResultPosix::lastError());
        if (descriptor >= 0) close(descriptor);
        return kYResultFail;
    }
    timers_[id] = TimerWatch{descriptor, repeats, userValue};
    if (identifier) *identifier = id;
    // Reached only on success, so a failed attempt uses up no identifier.
    ++nextTimerId_;
    return kYResultOK;
}

YResult YSocketPollEpoll::removeTimer(uint64_t identifier)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (timers_.find(identifier) == timers_.end()) return kYResultFail;
    closeTimer(identifier);
    return kYResultOK;
}

// The caller holds mutex_. An unknown identifier is ignored.
void YSocketPollEpoll::closeTimer(uint64_t identifier)
{
    auto found = timers_.find(identifier);
    if (found == timers_.end()) return;
    epoll_ctl(epoll_, EPOLL_CTL_DEL, found->second.descriptor, nullptr);
    close(found->second.descriptor);
    timers_.erase(found);
}

bool YSocketPollEpoll::takeTimer(uint64_t identifier, YSocketPollEvent* record)
{
    // A timer removed after the kernel reported it, but before this lock, makes no record.
    auto found = timers_.find(identifier);
    if (found == timers_.end()) return false;
    // Reading resets the expiration count; without it the descriptor would stay readable and end
    // the next wait at once. Several missed periods make one record. The read fails without
    // blocking if another wait has already taken the expiration.
    uint64_t expirations = 0;
    if (read(found->second.descriptor, &expirations, sizeof expirations) != sizeof expirations) return false;
    // Copied before closeTimer, which erases the entry that found points to.
    record->source = found->second.userValue;
    record->flags = kEventTimer;
    // A one-shot timer is gone once it fired, as its id says: removing it later fails.
    if (!found->second.repeats) closeTimer(identifier);
    return true;
}
