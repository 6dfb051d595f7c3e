/*
 * Implements Avahi's poll interface on the main run loop, so that a client given this function
 * table is driven by that loop. The library asks for watches and timeouts through the table, and
 * these become run-loop sources and timers that call back into the library. The handles it
 * receives are plain pointers to the objects here, kept alive by the owner's lists until the
 * matching free call.
 */
#include "ZoduDideruz/NetScanner/Platform/Linux/YAvahiRunLoopPoll.h"

#include "RizuDuvadudova/MRunLoopSourcePoll.h"
#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <sys/time.h>

#include <algorithm>

const YClassName YAvahiRunLoopPoll::kClassName = "YAvahiRunLoopPoll";

// One descriptor the library watches: a read source for AVAHI_WATCH_IN, a write source for
// AVAHI_WATCH_OUT. Errors and hang-ups reach whichever is registered.
class YAvahiRunLoopPoll::Watch : public YObject {
public:
    Watch(YAvahiRunLoopPoll* owner, int fd, AvahiWatchCallback callback, void* userdata)
        : owner_(owner), fd_(fd), handle_(YFileHandlePosix::fileHandleWithFileDescriptor(fd, false)),
          callback_(callback), userdata_(userdata)
    {
    }

    YAvahiRunLoopPoll* owner() const { return owner_; }
    AvahiWatchEvent events() const { return events_; }
    AvahiWatchEvent lastEvents() const { return lastEvents_; }

    void setEvents(AvahiWatchEvent events)
    {
        // Must come before the new value is stored, because unregister() reads the old events to
        // know which sources exist. Going from IN to IN and OUT removes the read source, then adds
        // both.
        unregister();
        events_ = events;
        YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop();
        if (!loop || !handle_ || closed_) return;
        auto delegate = YMakeSelectorMethod(this, &Watch::ready);
        if (events & AVAHI_WATCH_IN) loop->addSource(handle_, delegate, kYRunLoopEventRead, "avahi watch");
        if (events & AVAHI_WATCH_OUT) loop->addSource(handle_, delegate, kYRunLoopEventWrite, "avahi watch");
    }

    // The flag silences a ready() call that is already on its way and keeps a later setEvents()
    // from registering again.
    void close()
    {
        unregister();
        closed_ = true;
    }

private:
    void unregister()
    {
        YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop();
        if (!loop || !handle_) return;
        if (events_ & AVAHI_WATCH_IN) loop->removeSource(handle_, kYRunLoopEventRead);
        if (events_ & AVAHI_WATCH_OUT) loop->removeSource(handle_, kYRunLoopEventWrite);
    }

    void ready(YObject*, int32_t flags)
    {
        if (closed_) return;
        int events = 0;
        if (flags & kYRunLoopEventRead) events |= AVAHI_WATCH_IN;
        if (flags & kYRunLoopEventWrite) events |= AVAHI_WATCH_OUT;
        if (flags & kYRunLoopEventError) events |= AVAHI_WATCH_ERR;
        if (flags & kYRunLoopEventEnd) events |= AVAHI_WATCH_HUP;
        // Keeps what was asked for, plus errors and hang-ups, which poll() also reports unasked. A
        // watch for IN that gets read, write and end flags passes on IN and HUP.
        lastEvents_ = static_cast<AvahiWatchEvent>(events & (events_ | AVAHI_WATCH_ERR | AVAHI_WATCH_HUP));
        // The callback may free this watch; the run loop holds it until the call returns.
        callback_(reinterpret_cast<AvahiWatch*>(this), fd_, lastEvents_, userdata_);
        // Outside a callback, watchGetEvents() therefore answers 0.
        lastEvents_ = static_cast<AvahiWatchEvent>(0);
    }

    // A plain pointer, since the owner already holds a reference to each watch and a counted one
    // back would form a cycle.
    YAvahiRunLoopPoll* const owner_;
    const int fd_;
    YSmartPtr<YFileHandlePosix> handle_;
    const AvahiWatchCallback callback_;
    void* const userdata_;
    // What the library asked for; the field below holds what actually happened, and only while the
    // callback runs.
    AvahiWatchEvent events_ = static_cast<AvahiWatchEvent>(0);
    AvahiWatchEvent lastEvents_ = static_cast<AvahiWatchEvent>(0);
    bool closed_ = false;
};

// One timeout: a one-shot run-loop timer, or none while disabled.
class YAvahiRunLoopPoll::Timeout : public YObject {
public:
    Timeout(YAvahiRunLoopPoll* owner, AvahiTimeoutCallback callback, void* userdata)
        : owner_(owner), callback_(callback), userdata_(userdata)
    {
    }

    YAvahiRunLoopPoll* owner() const { return owner_; }

    // The library gives due times of the real-time clock; the timer runs for what is left.
    void setDue(const timeval* due)
    {
        // At most one timer exists per timeout. A null due time stops here, which is how the
        // library disables one.
        cancel();
        YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop();
        if (!due || !loop) return;
        timeval now{};
        gettimeofday(&now, nullptr);
        // The microsecond part may be negative: due at 10.2 s with the clock at 9.9 s gives 1 +
        // (-0.7) = 0.3 s. A due time already past is clamped to 0 below.
        const double seconds =
            double(due->tv_sec - now.tv_sec) + double(due->tv_usec - now.tv_usec) / 1e6;
        timer_ = loop->addTimer(YMakeSelectorMethod(this, &Timeout::fire), false, "avahi timeout",
                                std::max(0.0, seconds));
    }

    // Does nothing when no timer is set (-1), so it may be called repeatedly.
    void cancel()
    {
        if (timer_ < 0) return;
        if (YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop()) loop->removeTimer(timer_);
        timer_ = -1;
    }

private:
    void fire(YRunLoop*, int32_t)
    {
        // One-shot: the loop has dropped it; the callback may set it again or free it.
        timer_ = -1;
        // timeoutFree() inside the callback drops the list's reference; this one keeps the object
        // alive until the callback returns. The id is reset beforehand because doing it afterwards
        // would lose a timer the callback had just set.
        YSmartPtr<Timeout> hold = this;
        callback_(reinterpret_cast<AvahiTimeout*>(this), userdata_);
    }

    YAvahiRunLoopPoll* const owner_;
    const AvahiTimeoutCallback callback_;
    void* const userdata_;
    int64_t timer_ = -1;
};

YAvahiRunLoopPoll::YAvahiRunLoopPoll()
{
    // The creating functions receive only the table, and this pointer leads them back to the
    // object.
    api_.userdata = this;
    api_.watch_new = watchNew;
    api_.watch_update = watchUpdate;
    api_.watch_get_events = watchGetEvents;
    api_.watch_free = watchFree;
    api_.timeout_new = timeoutNew;
    api_.timeout_update = timeoutUpdate;
    api_.timeout_free = timeoutFree;
}

// Closing matters because the run loop may still hold references to these objects, whose owner
// pointer is about to dangle. Handles held by the library die here too, so a client using this
// table has to be freed first.
YAvahiRunLoopPoll::~YAvahiRunLoopPoll()
{
    for (const YSmartPtr<Watch>& watch : watches_) watch->close();
    for (const YSmartPtr<Timeout>& timeout : timeouts_) timeout->cancel();
}

void* YAvahiRunLoopPoll::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

AvahiWatch* YAvahiRunLoopPoll::watchNew(const AvahiPoll* api, int fd, AvahiWatchEvent events,
                                        AvahiWatchCallback callback, void* userdata)
{
    auto* owner = static_cast<YAvahiRunLoopPoll*>(api->userdata);
    YSmartPtr<Watch> watch = YMake<Watch>(owner, fd, callback, userdata);
    watch->setEvents(events);
    // This reference keeps the watch alive, as the library gets a bare pointer.
    owner->watches_.push_back(watch);
    return reinterpret_cast<AvahiWatch*>(watch.get());
}

void YAvahiRunLoopPoll::watchUpdate(AvahiWatch* watch, AvahiWatchEvent events)
{
    reinterpret_cast<Watch*>(watch)->setEvents(events);
}

AvahiWatchEvent YAvahiRunLoopPoll::watchGetEvents(AvahiWatch* watch)
{
    return reinterpret_cast<Watch*>(watch)->lastEvents();
}

void YAvahiRunLoopPoll::watchFree(AvahiWatch* handle)
{
    auto* watch = reinterpret_cast<Watch*>(handle);
    // Unregisters while the watch certainly exists; the erase below may release the last reference
    // to it.
    watch->close();
    auto& list = watch->owner()->watches_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const YSmartPtr<Watch>& w) { return w.get() == watch; }),
               list.end());
}

AvahiTimeout* YAvahiRunLoopPoll::timeoutNew(const AvahiPoll* api, const struct timeval* due,
                                            AvahiTimeoutCallback callback, void* userdata)
{
    auto* owner = static_cast<YAvahiRunLoopPoll*>(api->userdata);
    YSmartPtr<Timeout> timeout = YMake<Timeout>(owner, callback, userdata);
    timeout->setDue(due);
    owner->timeouts_.push_back(timeout);
    return reinterpret_cast<AvahiTimeout*>(timeout.get());
}

void YAvahiRunLoopPoll::timeoutUpdate(AvahiTimeout* timeout, const struct timeval* due)
{
    // A null due time only disables the timeout. The handle stays valid and can be armed again
    // later.
    reinterpret_cast<Timeout*>(timeout)->setDue(due);
}

void YAvahiRunLoopPoll::timeoutFree(AvahiTimeout* handle)
{
    auto* timeout = reinterpret_cast<Timeout*>(handle);
    // The timer has to be removed before the list lets go of the object, or the loop could still
    // fire a timeout the library has freed.
    timeout->cancel();
    auto& list = timeout->owner()->timeouts_;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const YSmartPtr<Timeout>& t) { return t.get() == timeout; }),
               list.end());
}
