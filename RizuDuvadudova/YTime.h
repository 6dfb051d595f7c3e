#pragma once
// Clocks. Every time stamp of a timer or time-out comes from the monotonic clock, read through
// one seam: tests install a clock they advance by hand, so a 60-second time-out is tested in
// milliseconds. Wall-clock time (since 1970 or 2001) is for dates only.

#include <cstdint>

// Seconds from 1970-01-01 to the reference date 2001-01-01 (both UTC).
inline constexpr double kYReferenceDateOffset = 978307200.0;
// Seconds from 1904-01-01 to 1970-01-01.
inline constexpr double kY1904Offset = 2082844800.0;

// Monotonic time, through the seam.
uint64_t YMonotonicMicroseconds();
uint64_t YMonotonicNanoseconds();

// Wall-clock time from gettimeofday.
int64_t YCurrentTimeMicroseconds();
double YCurrentTime();
double YCurrentTimeSinceReferenceDate();
int64_t YCurrentTimeMicrosecondsSinceReferenceDate();

// Seconds as whole microseconds, rounded to the closest (lrint); out of range saturates.
int64_t YTimeIntervalToMicroseconds(double seconds);

// The seam. A source answers monotonic nanoseconds; null restores the system's CLOCK_MONOTONIC.
using YMonotonicClockSource = uint64_t (*)();
void YSetMonotonicClockSource(YMonotonicClockSource source);
bool YMonotonicClockIsReplaced();

// Code that sleeps in the kernel until a seam deadline (a run loop, a timed wait) registers to be
// woken when an installed clock jumps ahead, and then looks at the clock again. The wake function
// is called on the advancing thread and must not block. Up to 64 observers; false when full.
using YMonotonicClockObserver = void (*)(void* context);
bool YAddMonotonicClockObserver(YMonotonicClockObserver observer, void* context);
void YRemoveMonotonicClockObserver(YMonotonicClockObserver observer, void* context);
// Called by an installed clock after it moved.
void YMonotonicClockDidAdvance();
