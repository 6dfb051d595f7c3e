/*
 * Implements the handle wait with a single ppoll call over one array that holds the read handles
 * followed by the write handles. The arguments are checked first, then the handles are converted,
 * and only then does the wait start against a fixed deadline.
 */
#include "RizuDuvadudova/Platform/Linux/YMultipleHandleWaitPosix.h"

#include "RizuDuvadudova/YDeadline.h"
#include "RizuDuvadudova/YResult.h"

#include <poll.h>

#include <cerrno>
#include <climits>
#include <vector>

const YClassName YMultipleHandleWaitPosix::kClassName = "YMultipleHandleWaitPosix";

YObject* YMultipleHandleWaitPosix::create() { return new YMultipleHandleWaitPosix; }

void* YMultipleHandleWaitPosix::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YMultipleHandleWait::cast(name);
}

namespace {

// Adds the handles for the events; false for a handle that no descriptor can have.
bool addHandles(std::vector<pollfd>& set, const int64_t* handles, int64_t count, short events, int64_t& largest)
{
    for (int64_t i = 0; i < count; ++i) {
        // The range check must come before the cast to int, which could turn a larger value into
        // some other descriptor's number.
        if (handles[i] < 0 || handles[i] > INT_MAX) return false;
        largest = std::max(largest, handles[i]);
        set.push_back(pollfd{static_cast<int>(handles[i]), events, 0});
    }
    return true;
}

} // namespace

YResult YMultipleHandleWaitPosix::wait(const int64_t* readHandles, int64_t readCount, const int64_t* writeHandles,
                                       int64_t writeCount, int64_t timeoutMicroseconds)
{
    if (timeoutMicroseconds < 0 || readCount < 0 || writeCount < 0 || (readCount > 0 && !readHandles) ||
        (writeCount > 0 && !writeHandles))
        return kYResultInvalidArguments;
    std::vector<pollfd> set;
    set.reserve(static_cast<size_t>(readCount + writeCount));
    int64_t largest = 0;
    if (!addHandles(set, readHandles, readCount, POLLIN, largest) ||
        !addHandles(set, writeHandles, writeCount, POLLOUT, largest))
        return kYResultFail;
    // Handles {0} return here without polling, while {0, 5} have 5 as the largest and poll both.
    if (largest == 0) return kYResultOK;
    // Fixed once before the loop, so a retry after a signal waits only for the time that is left.
    const YDeadline deadline = YDeadline::afterMicroseconds(timeoutMicroseconds);
    while (true) {
        const timespec timeout = deadline.leftTimespec();
        int found = ppoll(set.data(), set.size(), deadline.isNever() ? nullptr : &timeout, nullptr);
        if (found == 0) return kYResultTimeout;
        if (found < 0) {
            if (errno == EINTR) continue;
            return kYResultFail;
        }
        // A descriptor that is not open is a failure, as select gives for it.
        for (const pollfd& entry : set)
            if (entry.revents & POLLNVAL) return kYResultFail;
        // Hang-ups and errors count as ready too, since poll reports POLLHUP and POLLERR without
        // being asked.
        return kYResultOK;
    }
}
