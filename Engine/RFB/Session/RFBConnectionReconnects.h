#pragma once
// What the VNC session's automatic reconnects add to the lifecycle every session shares: their
// rule (only after a first frame; a wait before every attempt from 2 s doubling to 16 s, 1 s first
// after a series that came up again; a series counts from its second attempt and stops once its
// count passed 19; waited out on the session thread, whose loop stops while paused), the count
// as the session reports it, and the first frame that ended a series, after which the new
// server's first pointer report at the origin is not taken. The session's mutex guards this.

#include "Engine/RemoteConnection/HVSessionLifecycle.h"

#include <cstdint>

class RFBConnectionReconnects {
public:
    static constexpr double kFirstDelay = 2.0;
    static constexpr double kRestartDelay = 1.0;
    static constexpr double kMaximumDelay = 16.0;
    static constexpr int64_t kMaximumCount = 19;

    static HVSessionLifecycle::Rule lifecycleRule();
    // The count of the lifecycle's series: its first attempt counts 0.
    static int64_t countOf(const HVSessionLifecycle& lifecycle);

    // The pointer report that follows a finished reconnect.
    void markJustFinished() { justFinished_ = true; }
    bool isJustFinished() const { return justFinished_; }
    void clearJustFinished() { justFinished_ = false; }

private:
    bool justFinished_ = false;
};
