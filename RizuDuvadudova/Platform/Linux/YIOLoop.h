#pragma once
// The system's run loop: an epoll poller for descriptors (woken through an eventfd), sources
// that are asked on every pass, a queue of performs, a heap of timers and delayed performs timed
// by the monotonic clock, and host lookups answered on the loop's thread. Registered in the class
// factory under "YRunLoop"; the thread that calls run serves it.
//
// One iteration: wait, serve the events of the wait, ask the polled sources, run the queued
// performs (also those queued meanwhile), then the due timers, newest first. The wait blocks for
// up to 60 s while only descriptors are watched, and for 10 ms while polled sources or timers
// exist. Every delegate runs with the loop's mutex released, so it may call the loop.

#include "RizuDuvadudova/Platform/Linux/YSocketPoll.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YRunLoopHostLookup.h"
#include "RizuDuvadudova/YSelector.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <cstdint>
#include <deque>
#include <vector>

class YIOLoop : public YRunLoop {
    Y_DECLARE_CLASS_NAME()
public:
    YIOLoop();
    ~YIOLoop() override;
    static YObject* create();
    // Registers the loop under "YRunLoop", its poller under "YSocketPoll" and the handle wait
    // under "YMultipleHandleWait".
    static void registerClasses();

    void* cast(YClassName name) const override;

    YResult runWithTimeout(double seconds) override;
    YResult run() override;
    void stop() override;
    bool isStopped() const override;
    void performSelector(YSelector* performer, bool wait) override;
    void performSelectorAfterDelay(YSelector* performer, double seconds) override;
    YResult addSource(YObject* source, SourceDelegate* delegate, int32_t kind, const char* tag) override;
    YResult removeSource(YObject* source, int32_t kind) override;
    int64_t sourceCount() const override;
    int64_t timerCount() const override;
    int64_t addTimer(TimerDelegate* delegate, bool repeats, const char* tag, double interval) override;
    YResult removeTimer(int64_t identifier) override;
    int64_t resolveHost(const YString* host, LookupDelegate* delegate, const char* tag) override;
    void cancelResolve(int64_t identifier) override;
    void dumpDebugInfo() override;

    // One iteration: waits at most maxWaitMicroseconds (of real time; a queued perform, a new
    // source or a moved test clock ends the wait early), then serves events, polled sources,
    // performs and due timers. For a pump that bounds its own time. The result is the wait's.
    YResult runOnce(int64_t maxWaitMicroseconds);
    // For a host event loop that runs this loop's iterations itself (runOnce(0)) whenever
    // pollDescriptor turns readable: the descriptor (-1 without one), and how long the host may
    // wait before the next iteration even when the descriptor stays quiet (0 while performs are
    // queued, the short cadence while polled sources exist, else until the next timer is due).
    int pollDescriptor() const;
    int64_t hostWaitMicroseconds() const;

private:
    class LookupRelay;

    struct Registration {
        YSmartPtr<YObject> object;
        // The interface found by casting: MRunLoopSourceNative or MRunLoopSourcePoll.
        void* source;
        YSmartPtr<SourceDelegate> delegate;
        int32_t kind;
        const char* tag;
        bool visited;
    };
    struct Timer {
        int64_t id; // -1 for a delayed perform
        uint64_t sequence;
        uint64_t due;
        uint64_t interval;
        bool repeats;
        YSmartPtr<TimerDelegate> delegate;
        YSmartPtr<YSelector> performer;
        const char* tag;
    };
    struct Lookup {
        int64_t id;
        YSmartPtr<LookupDelegate> delegate;
        bool targetRetained;
        YSmartPtr<YRunLoopHostLookup> lookup;
        const char* tag;
    };
    // Heap order: the earliest due on top.
    static bool dueLater(const Timer& a, const Timer& b);

    YResult iterate(int64_t timeoutMicroseconds);
    int64_t blockingTimeout(uint64_t start, int64_t limit) const;
    void dispatchEvent(void* source, int32_t flags);
    void fireNative(void* source, int32_t kind, int32_t flags);
    bool pollPass();
    void performPass();
    bool timerPass();
    void fireTimer(Timer timer, uint64_t now);
    void addTimerEntry(Timer timer);
    void discardPerforms();
    void resolveFinished(YRunLoopHostLookup* lookup, YString* host, YArray* addresses);
    Registration* findNative(const void* source, int32_t kind);
    std::vector<Registration>::iterator findPolled(const void* source, int32_t kind);
    static void clockMoved(void* context);

    mutable YMutexInline mutex_;
    bool stopped_ = false;
    bool observesClock_ = false;
    // Whether the last iteration met polled sources or timers: its next wait is short.
    bool busy_ = false;
    YSmartPtr<YSocketPoll> poller_;
    // Oldest first; the debug dump and the poll pass walk from the newest.
    std::vector<Registration> native_;
    std::vector<Registration> polled_;
    std::deque<YSmartPtr<YSelector>> performs_;
    std::vector<Timer> timers_;
    // Due entries of the running timer pass not yet fired, oldest first.
    std::vector<Timer> firing_;
    int64_t nextTimerId_ = 0;
    uint64_t nextSequence_ = 0;
    std::vector<Lookup> lookups_;
    int64_t nextLookupId_ = 0;
    YSmartPtr<LookupRelay> relay_;
};
