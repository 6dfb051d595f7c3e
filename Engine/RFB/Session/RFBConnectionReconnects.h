#pragma once
// How a VNC session goes on after its connection dropped: whether a first frame was ever shown
// (only then is a drop retried), the series of reconnects with its count and its doubling wait,
// whether the thread waits before the next attempt now, and the first frame that ends a series
// (after which the new server's first pointer report at the origin is not taken). The session
// decides what a drop means and fires the events; its mutex guards this.

#include "Engine/RemoteConnection/HVReconnectBackOff.h"

#include <cstdint>

class RFBConnectionReconnects {
public:
    // The first wait, the ceiling of the doubling, and the count a series may not pass.
    static constexpr double kFirstDelay = 2.0;
    static constexpr double kMaximumDelay = 16.0;
    static constexpr int64_t kMaximumCount = 19;

    bool isReconnecting() const { return reconnecting_; }
    // The count of the current series (its first attempt counts 0).
    int64_t count() const { return count_; }
    double nextDelay() const { return backOff_.next(); }
    bool isWaiting() const { return waiting_; }
    void setWaiting(bool waiting) { waiting_ = waiting; }

    // A first frame was shown: from now on a drop may be retried.
    void markUp() { hadBeenUp_ = true; }
    // Whether a drop is retried: the entry asks for it, a first frame was shown, and the series
    // has not passed its count.
    bool mayRetry(bool wanted) const { return wanted && hadBeenUp_ && count_ <= kMaximumCount; }
    // One more attempt: true for the first of a series, which does not count.
    bool beginAttempt();
    // The wait before this attempt; the next one doubles.
    double takeDelay() { return backOff_.take(); }
    // The first complete frame of a reconnect: the series is over and the next one starts
    // with a short first wait.
    void finish();

    // The pointer report that follows a finished reconnect.
    bool isJustFinished() const { return justFinished_; }
    void clearJustFinished() { justFinished_ = false; }

private:
    HVReconnectBackOff backOff_{kFirstDelay, kMaximumDelay};
    int64_t count_ = 0;
    bool hadBeenUp_ = false;
    bool reconnecting_ = false;
    bool justFinished_ = false;
    bool waiting_ = false;
};
