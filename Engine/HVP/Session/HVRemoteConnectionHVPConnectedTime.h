#pragma once
// The time an HVP session has been connected, on the monotonic clock: it counts from each start
// (the client started, or a recording finished while the session goes on) to the next stop (a
// failure, a reconnect, a recording finished), and adds up across reconnects; a recording's
// duration is read from it. A start while it counts begins the count anew. The session's mutex
// guards it.

#include <cstdint>

class HVRemoteConnectionHVPConnectedTime {
public:
    void start();
    void stop();
    bool isCounting() const { return startMicroseconds_ > 0; }
    // The time added up by the stops so far.
    double seconds() const { return double(totalMicroseconds_) / 1e6; }

private:
    int64_t totalMicroseconds_ = 0;
    int64_t startMicroseconds_ = 0;
};
