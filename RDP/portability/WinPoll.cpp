#include "RDP/portability/WinPoll.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <poll.h>

namespace wpl {

namespace {

uint64_t monotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

} // namespace

WaitDeadline::WaitDeadline(DWORD milliseconds)
    : infinite_(milliseconds == 0xFFFFFFFF),
      endNanoseconds_(monotonicNanoseconds() + uint64_t(milliseconds) * 1000000u)
{
}

int WaitDeadline::remainingMilliseconds() const
{
    if (infinite_) return -1;
    uint64_t now = monotonicNanoseconds();
    if (now >= endNanoseconds_) return 0;
    uint64_t left = (endNanoseconds_ - now + 999999u) / 1000000u;
    return left > uint64_t(INT_MAX) ? INT_MAX : int(left);
}

void WaitDeadline::realtimeDeadline(timespec* out) const
{
    uint64_t now = monotonicNanoseconds();
    uint64_t left = endNanoseconds_ > now ? endNanoseconds_ - now : 0;
    clock_gettime(CLOCK_REALTIME, out);
    uint64_t nanoseconds = uint64_t(out->tv_nsec) + left % 1000000000u;
    out->tv_sec += time_t(left / 1000000000u + nanoseconds / 1000000000u);
    out->tv_nsec = long(nanoseconds % 1000000000u);
}

int pollReadable(const int* descriptors, size_t count, const WaitDeadline& deadline)
{
    // On the stack: a wait allocates nothing, and a thread that waits until the process ends
    // holds no memory the leak checker could miss.
    if (count > kPollMaximum) return kPollFailed;
    pollfd set[kPollMaximum];
    for (size_t i = 0; i < count; ++i) set[i] = {descriptors[i], POLLIN, 0};
    for (;;) {
        int ready = poll(set, nfds_t(count), deadline.remainingMilliseconds());
        if (ready < 0) {
            if (errno == EINTR) continue;
            return kPollFailed;
        }
        if (ready == 0) {
            // A long wait is cut to what poll() takes at once; only a passed deadline is a time-out.
            if (deadline.infinite() || deadline.remainingMilliseconds() > 0) continue;
            return kPollTimedOut;
        }
        for (size_t i = 0; i < count; ++i) {
            if (set[i].revents & POLLNVAL) return kPollFailed;
            if (set[i].revents & (POLLIN | POLLHUP | POLLERR)) return int(i);
        }
    }
}

} // namespace wpl
