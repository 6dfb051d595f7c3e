#pragma once
// The system's run loop: an epoll poller for descriptors, an eventfd to wake it, a queue of
// performs and a heap of delayed performs timed by the monotonic clock. Registered in the class
// factory under "YRunLoop"; the thread that calls run serves it.

#include "RizuDuvadudova/Platform/Linux/YSocketPoll.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YRunLoop.h"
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
    // Registers the loop under "YRunLoop" and its poller under "YSocketPoll".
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

    // One iteration: waits at most maxWaitMicroseconds (of real time; a queued perform, a new
    // source or a moved test clock ends the wait early), then serves events, performs and due
    // delayed performs. For a pump that bounds its own time. The result is that of the wait.
    YResult runOnce(int64_t maxWaitMicroseconds);

private:
    struct Registration {
        YSmartPtr<YObject> object;
        MRunLoopSourceNative* source;
        YSmartPtr<SourceDelegate> delegate;
        int32_t kind;
        const char* tag;
    };
    struct Delayed {
        uint64_t due;
        uint64_t sequence;
        YSmartPtr<YSelector> performer;
    };
    // Earliest due first; among equal due times the earliest posted.
    static bool laterThan(const Delayed& a, const Delayed& b);

    YResult iterate(int64_t timeoutMicroseconds);
    int64_t blockingTimeout(uint64_t start, int64_t limit) const;
    void fireNative(void* source, int32_t kind, int32_t flags);
    void performPass();
    void timerPass();
    void discardPerforms();
    Registration* findNative(const MRunLoopSourceNative* source, int32_t kind);
    static void clockMoved(void* context);

    mutable YMutexInline mutex_;
    bool stopped_ = false;
    bool observesClock_ = false;
    YSmartPtr<YSocketPoll> poller_;
    std::vector<Registration> native_;
    std::deque<YSmartPtr<YSelector>> performs_;
    std::vector<Delayed> delayed_;
    uint64_t nextSequence_ = 0;
};
