#pragma once
// When the cloud session registers again after a failure: the wait, 5 s at first, doubled after
// each failure up to 120 s, at least 30-89 s after a service failure, and the timer that waits it.

#include "RizuDuvadudova/YTimer.h"

class HVGSConnectionReconnectWait {
public:
    static constexpr double kFirstWait = 5.0;
    static constexpr double kLongestWait = 120.0;

    ~HVGSConnectionReconnectWait() { cancel(); }

    double wait() const { return wait_; }
    // The service answered: the next failure waits the first wait again.
    void reset() { wait_ = kFirstWait; }
    // Spreads the clients' returns after a service failure.
    void spreadAfterServerFailure();
    void grow();

    // Calls the target once the wait has passed; a timer before is invalidated.
    void schedule(YTimer::Target* target);
    // The timer fired.
    void fired() { timer_ = nullptr; }
    void cancel();
    bool isScheduled() const { return timer_ != nullptr; }

private:
    double wait_ = kFirstWait;
    YSmartPtr<YTimer> timer_;
};
