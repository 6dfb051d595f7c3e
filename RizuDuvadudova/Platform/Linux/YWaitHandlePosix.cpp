#include "RizuDuvadudova/Platform/Linux/YWaitHandlePosix.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResultPosix.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

const YClassName YWaitHandlePosix::kClassName = "YWaitHandlePosix";

YWaitHandlePosix::~YWaitHandlePosix()
{
    if (readDescriptor_ >= 0) close(readDescriptor_);
    if (writeDescriptor_ >= 0) close(writeDescriptor_);
}

void* YWaitHandlePosix::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YWaitHandle::cast(name);
}

// SIGPIPE is ignored process-wide on this platform, so the descriptors need no per-descriptor
// option against it.
YResult YWaitHandlePosix::open()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (readDescriptor_ >= 0) return 0;
    int descriptors[2];
    if (pipe2(descriptors, O_CLOEXEC) != 0) return YResultPosix::lastError();
    readDescriptor_ = descriptors[0];
    writeDescriptor_ = descriptors[1];
    return 0;
}

int32_t YWaitHandlePosix::readDescriptor() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return readDescriptor_;
}

void YWaitHandlePosix::signal()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (signalled_ || writeDescriptor_ < 0) return;
    signalled_ = true;
    const char byte = 0;
    ssize_t written;
    do {
        written = write(writeDescriptor_, &byte, 1);
    } while (written < 0 && errno == EINTR);
    if (written != 1)
        YLog("YWaitHandlePosix", nullptr, kYLogLevelDebug, "wait handle signal fail %d",
             static_cast<int>(written));
}

void YWaitHandlePosix::reset()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (!signalled_) return;
    signalled_ = false;
    char byte;
    while (read(readDescriptor_, &byte, 1) < 0 && errno == EINTR) {
    }
}

namespace {

int64_t monotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int pollTimeout(double seconds)
{
    if (seconds < 0) return -1;
    if (!(seconds * 1000 < INT_MAX)) return seconds * 1000 >= INT_MAX ? INT_MAX : 0; // NaN: at once
    return static_cast<int>(seconds * 1000);
}

} // namespace

YResult YWaitHandlePosix::wait(double seconds)
{
    pollfd entry{};
    entry.fd = readDescriptor();
    if (entry.fd < 0) return -1; // never opened: nothing could ever signal it
    entry.events = POLLIN;
    int timeout = pollTimeout(seconds);
    const int64_t deadline = monotonicMilliseconds() + timeout;
    // Unlocked, so that a signal from another thread is never held up by a waiter.
    for (;;) {
        int ready = poll(&entry, 1, timeout);
        if (ready > 0) return (entry.revents & POLLIN) ? 0 : -1;
        if (ready == 0 || errno != EINTR) return -2;
        if (timeout > 0) timeout = static_cast<int>(std::max<int64_t>(0, deadline - monotonicMilliseconds()));
    }
}
