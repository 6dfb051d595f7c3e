#pragma once
// A monotonic clock that only moves when the test says so. While one lives it replaces the
// library's monotonic clock (YMonotonicMicroseconds and every timer and time-out built on it);
// its destruction puts the system clock back. One at a time.

#include <cstdint>

namespace halvane::test {

class FakeClock {
public:
    // Starts well away from 0 so that "now minus an interval" never wraps.
    explicit FakeClock(uint64_t startMicroseconds = 1000000000);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    uint64_t nowMicroseconds() const;
    // How often the library has read the clock so far. A test that advanced the clock waits
    // for more reads to know that a polling worker has looked at the new time.
    uint64_t reads() const;
    // Moves the clock ahead and wakes whatever waits on a deadline of it.
    void advanceMicroseconds(uint64_t microseconds);
    void advanceSeconds(double seconds);
};

} // namespace halvane::test
