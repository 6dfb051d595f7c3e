#include "RDP/portability/WinPoll.h"

#include <cerrno>
#include <poll.h>

namespace wpl {

int pollReadable(const int* descriptors, size_t count, const YDeadline& deadline)
{
    // On the stack: a wait allocates nothing, and a thread that waits until the process ends
    // holds no memory the leak checker could miss.
    if (count > kPollMaximum) return kPollFailed;
    pollfd set[kPollMaximum];
    for (size_t i = 0; i < count; ++i) set[i] = {descriptors[i], POLLIN, 0};
    for (;;) {
        int ready = poll(set, nfds_t(count), deadline.pollMilliseconds());
        if (ready < 0) {
            if (errno == EINTR) continue;
            return kPollFailed;
        }
        if (ready == 0) {
            // A long wait is cut to what poll() takes at once; only a passed deadline is a time-out.
            if (deadline.isNever() || deadline.pollMilliseconds() > 0) continue;
            return kPollTimedOut;
        }
        for (size_t i = 0; i < count; ++i) {
            if (set[i].revents & POLLNVAL) return kPollFailed;
            if (set[i].revents & (POLLIN | POLLHUP | POLLERR)) return int(i);
        }
    }
}

} // namespace wpl
