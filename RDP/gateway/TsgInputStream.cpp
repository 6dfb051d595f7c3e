/*
 * Turns the tunnel's receive pipe into stream reads: the signed result of tsg_pipe_read becomes a
 * failure, an empty-pipe code or a byte count, which also joins the running total under the mutex.
 */
#include "RDP/gateway/TsgInputStream.h"

#include <mutex>

const YClassName TsgInputStream::kClassName = "TsgInputStream";

void* TsgInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YInputStream::cast(name);
}

YResult TsgInputStream::waitForBytes(double seconds)
{
    return tsg_wait(tsg_.get(), seconds);
}

YResult TsgInputStream::read(void* buffer, uint64_t length, uint64_t* count)
{
    const int64_t got = tsg_pipe_read(tsg_.get(), static_cast<uint8_t*>(buffer), length);
    if (got < 0) return -1;
    // *count is left untouched here, so a caller may use it only after 0.
    if (got == 0) return kYResultSocketEmpty;
    *count = uint64_t(got);
    std::lock_guard<YMutexInline> lock(mutex_);
    addBytesRead(uint64_t(got));
    return 0;
}
