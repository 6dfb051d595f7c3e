/*
 * Turns a relative wait into a fixed end on the monotonic clock and reads it back in the forms
 * that waiting calls take. The makers limit their input before adding it to the clock; the readers
 * build on left() and treat never apart.
 */
#include "RizuDuvadudova/YDeadline.h"

#include <climits>
#include <cmath>

namespace {

// A hundred years is 3.1536e18 nanoseconds, which still fits int64_t.
constexpr double kYDeadlineLongestSeconds = 100.0 * 365 * 24 * 3600;
constexpr int64_t kYDeadlineLongestMicroseconds = int64_t(kYDeadlineLongestSeconds) * 1000000;

} // namespace

YDeadline YDeadline::after(double seconds)
{
    // NaN fails both comparisons, so it needs its own test.
    if (std::isnan(seconds) || seconds < 0) seconds = 0;
    if (seconds > kYDeadlineLongestSeconds) return never();
    return YDeadline(Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)),
                     false);
}

YDeadline YDeadline::afterMilliseconds(int64_t milliseconds)
{
    // Tested before multiplying, so INT64_MAX becomes never instead of overflowing.
    if (milliseconds > kYDeadlineLongestMicroseconds / 1000) return never();
    return afterMicroseconds(milliseconds * 1000);
}

YDeadline YDeadline::afterMicroseconds(int64_t microseconds)
{
    if (microseconds > kYDeadlineLongestMicroseconds) return never();
    if (microseconds < 0) microseconds = 0;
    return YDeadline(Clock::now() + std::chrono::microseconds(microseconds), false);
}

YDeadline::Clock::duration YDeadline::left() const
{
    if (never_) return Clock::duration::max();
    const Clock::time_point now = Clock::now();
    return now >= when_ ? Clock::duration::zero() : when_ - now;
}

int YDeadline::pollMilliseconds() const
{
    if (never_) return -1;
    const int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left()).count();
    // Rounds up, 1.5 ms to 2, so poll does not wake before the end.
    const int64_t milliseconds = (nanoseconds + 999999) / 1000000;
    return milliseconds > INT_MAX ? INT_MAX : int(milliseconds);
}

timespec YDeadline::leftTimespec() const
{
    const int64_t nanoseconds = never_ ? kYDeadlineLongestMicroseconds * 1000
                                       : std::chrono::duration_cast<std::chrono::nanoseconds>(left()).count();
    return timespec{time_t(nanoseconds / 1000000000), long(nanoseconds % 1000000000)};
}

timespec YDeadline::realtime() const
{
    timespec out;
    clock_gettime(CLOCK_REALTIME, &out);
    const timespec left = leftTimespec();
    // Both parts are below a second, so at most one second carries over.
    const long nanoseconds = out.tv_nsec + left.tv_nsec;
    out.tv_sec += left.tv_sec + nanoseconds / 1000000000;
    out.tv_nsec = nanoseconds % 1000000000;
    return out;
}
