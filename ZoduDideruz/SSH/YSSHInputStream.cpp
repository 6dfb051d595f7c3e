#include "ZoduDideruz/SSH/YSSHInputStream.h"

#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YTime.h"

#include <libssh2.h>

#include <cstring>
#include <mutex>

const YClassName YSSHInputStream::kClassName = "YSSHInputStream";

namespace {

constexpr uint64_t kLowWindow = 262143;
constexpr uint64_t kWindowStep = 1048576;
// The SSH library offers no wake-up: waits go in steps this long.
constexpr double kWaitStep = 0.01;

} // namespace

YSSHInputStream::YSSHInputStream(YSSHChannel* channel) : channel_(channel), socket_(channel->socket()) {}

void* YSSHInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YInputStream::cast(name);
}

YSmartPtr<MRunLoopSource> YSSHInputStream::runLoopSource()
{
    return YSmartPtr<MRunLoopSource>(static_cast<MRunLoopSource*>(socket_.get()));
}

bool YSSHInputStream::keepWindowOpen()
{
    if (channel_->receiveWindow() > kLowWindow) return true;
    return channel_->adjustReceiveWindow(kWindowStep) != LIBSSH2_ERROR_EAGAIN;
}

YResult YSSHInputStream::waitForBytes(double seconds)
{
    uint64_t deadline = YMonotonicMicroseconds() + static_cast<uint64_t>(seconds > 0 ? seconds * 1e6 : 0);
    std::unique_lock<YMutexInline> lock(mutex_);
    for (;;) {
        if (isCancelled()) return kYResultCancelled;
        if (waiting_ > 0) return kYResultOK;
        if (keepWindowOpen()) {
            int64_t count = channel_->read(readAhead_, kReadAheadSize);
            if (count > 0) {
                waiting_ = static_cast<uint64_t>(count);
                return kYResultOK;
            }
            if (count == 0) return channel_->eofStatus() == kYResultEOF ? kYResultEOF : kYResultOK;
            if (count != LIBSSH2_ERROR_EAGAIN) return YSSHSession::resultFromSSHCode(static_cast<int>(count));
        }
        uint64_t now = YMonotonicMicroseconds();
        if (now >= deadline) return kYResultSocketEmpty;
        double step = static_cast<double>(deadline - now) / 1e6;
        lock.unlock();
        // The socket's readability ends a step early when bytes arrive.
        YResult polled = socket_->pollReadWithTimeout(step < kWaitStep ? step : kWaitStep);
        lock.lock();
        if (polled != kYResultOK && polled != kYResultSocketEmpty && polled != kYResultEOF &&
            polled != kYResultTimeout)
            return polled;
    }
}

YResult YSSHInputStream::read(void* buffer, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (count) *count = 0;
    if (isCancelled()) return kYResultCancelled;
    if (length == 0) return kYResultOK;
    if (waiting_ > 0) {
        uint64_t taken = length < waiting_ ? length : waiting_;
        memcpy(buffer, readAhead_, taken);
        memmove(readAhead_, readAhead_ + taken, waiting_ - taken);
        waiting_ -= taken;
        addBytesRead(taken);
        if (count) *count = taken;
        return kYResultOK;
    }
    if (!keepWindowOpen()) return kYResultSocketEmpty;
    int64_t got = channel_->read(buffer, length);
    if (got > 0) {
        addBytesRead(static_cast<uint64_t>(got));
        if (count) *count = static_cast<uint64_t>(got);
        return kYResultOK;
    }
    if (got == LIBSSH2_ERROR_EAGAIN) return kYResultSocketEmpty;
    if (got == 0) return channel_->eofStatus() == kYResultEOF ? kYResultEOF : kYResultSocketEmpty;
    return YSSHSession::resultFromSSHCode(static_cast<int>(got));
}
