#pragma once
// The readiness wait under every wait of the layer: poll() on read descriptors until one is
// readable or the time is up, resumed after signals with the time that is left.

#include "RDP/portability/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace wpl {

// A deadline on the system's monotonic clock; INFINITE (0xFFFFFFFF) milliseconds never pass.
class WaitDeadline {
public:
    explicit WaitDeadline(DWORD milliseconds);
    bool infinite() const { return infinite_; }
    // Milliseconds left for poll(): -1 without a limit, 0 once passed.
    int remainingMilliseconds() const;
    // The same as an absolute CLOCK_REALTIME time for the POSIX calls that only take that one.
    void realtimeDeadline(timespec* out) const;

private:
    bool infinite_;
    uint64_t endNanoseconds_;
};

inline constexpr int kPollTimedOut = -1;
inline constexpr int kPollFailed = -2;
// As many descriptors as one wait of the layer takes at most (a wait for several objects).
inline constexpr size_t kPollMaximum = 64;

// The lowest index whose descriptor is readable, kPollTimedOut or kPollFailed (also for more than
// kPollMaximum descriptors).
int pollReadable(const int* descriptors, size_t count, const WaitDeadline& deadline);

} // namespace wpl
