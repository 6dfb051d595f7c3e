#pragma once
// The video client's thread and what it waits on: the queue of received messages it takes one by
// one, the count of go-aheads the session gives, and the stop that ends every wait. The client's
// mutex guards it; each wait releases that mutex while it waits.
//
// The go-ahead is a count: a wait lets the thread on only once the count has moved past what the
// thread saw before it fired its event, so a spurious wake-up never lets it on early, a go-ahead
// given between the event and the wait is not lost, and one given while the thread does not wait
// has no effect on a later wait. Waits have no time limit: stop wakes every one, and each checks
// its condition again when it wakes.

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YSelector.h"
#include "RizuDuvadudova/YThread.h"

#include <cstdint>

class HVPVideoClientThread {
public:
    // The mutex is the client's, which it holds around every call.
    explicit HVPVideoClientThread(YMutexInline* mutex);
    ~HVPVideoClientThread();

    // Starts the thread on the target unless one was started before; a thread that cannot start
    // is forgotten.
    void startOnce(YSelector* target);
    // Started and not yet out of its loop.
    bool isRunning() const;
    // The thread left its loop (after a failure it is not started again).
    void ended();

    bool isStopped() const { return stopped_; }
    void markStopped() { stopped_ = true; }
    // Cancels the thread and wakes every wait; the thread, for the caller to join outside the mutex.
    YSmartPtr<YThread> cancel();
    // After the join: the thread is gone.
    void forgetThread() { thread_ = nullptr; }
    // Stopped, or the calling thread cancelled.
    bool isLeaving() const;

    void push(HVPVideoMessage* message);
    // The oldest message not yet handled, or null.
    YSmartPtr<HVPVideoMessage> next() const;
    // Until a message may have come (or a stop).
    void waitForMessage();
    // The message is handled: it leaves the queue if it is still the oldest.
    void handled(HVPVideoMessage* message);
    // Until the thread has handled every queued message, or is gone, or the client stopped.
    void waitUntilEmpty();
    // Waits once for the thread to handle a message; false, without waiting, when there is no
    // thread to wait for (none started, ended, or stopped).
    bool waitForConsumer();

    // What the thread sees before it fires an event it then waits on.
    uint64_t goAheadMark() const { return goAheads_; }
    void goAhead();
    // Until a go-ahead after `seen`; false once stopped or cancelled.
    bool waitForGoAhead(uint64_t seen);

private:
    YMutexInline* mutex_;
    bool stopped_ = false;
    YSmartPtr<YMutableArray> queue_;
    YSmartPtr<YThread> thread_;
    bool ended_ = false;
    YConditionInline startCondition_;
    YConditionInline messageCondition_;
    YConditionInline consumedCondition_;
    uint64_t goAheads_ = 0;
};
