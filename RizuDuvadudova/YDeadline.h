#pragma once
// The end of a blocking wait (poll, a condition variable, a timed lock) on the system's monotonic
// clock, CLOCK_MONOTONIC, which std::chrono::steady_clock reads. These waits sleep in the kernel,
// so they run on real time: a test's replacement clock (YTime.h) does not move them. A deadline
// may also never pass. A plain value: copy it freely.

#include <chrono>
#include <cstdint>
#include <ctime>

class YDeadline {
public:
    using Clock = std::chrono::steady_clock;

    static YDeadline never() { return YDeadline(Clock::time_point::max(), true); }
    // `seconds` from now; a negative or NaN time is now, one beyond a hundred years never.
    static YDeadline after(double seconds);
    static YDeadline afterMilliseconds(int64_t milliseconds);
    static YDeadline afterMicroseconds(int64_t microseconds);

    bool isNever() const { return never_; }
    bool passed() const { return !never_ && Clock::now() >= when_; }
    // The point to wait until (std::condition_variable::wait_until); Clock's largest for never.
    Clock::time_point when() const { return when_; }
    // The time left, zero once passed; Clock::duration's largest for never.
    Clock::duration left() const;
    // For poll(): -1 for never, else the milliseconds left rounded up, at most INT_MAX.
    int pollMilliseconds() const;
    // The time left as a relative time (ppoll), zero once passed; a hundred years for never,
    // where a wait of poll's kind takes a null time-out instead.
    timespec leftTimespec() const;
    // The same end as an absolute CLOCK_REALTIME time, for the POSIX calls that take only that
    // clock (pthread_mutex_timedlock); the wall clock's steps then move it.
    timespec realtime() const;

private:
    YDeadline(Clock::time_point when, bool never) : when_(when), never_(never) {}

    Clock::time_point when_;
    bool never_;
};
