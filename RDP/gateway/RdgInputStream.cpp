/*
 * Turns the tunnel's signed byte counts into the results of YInputStream, so that a layer above
 * can read the tunnel like any other stream.
 */
#include "RDP/gateway/RdgInputStream.h"

#include <algorithm>
#include <mutex>

const YClassName RdgInputStream::kClassName = "RdgInputStream";

void* RdgInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YInputStream::cast(name);
}

YResult RdgInputStream::waitForBytes(double seconds)
{
    return rdg_wait_tunnel(rdg_.get(), seconds);
}

YResult RdgInputStream::read(void* buffer, uint64_t length, uint64_t* count)
{
    // A length above INT64_MAX would turn negative in the cast, so it is capped.
    const int64_t got = rdg_read_tunnel(rdg_.get(), static_cast<uint8_t*>(buffer),
                                        int64_t(std::min<uint64_t>(length, INT64_MAX)));
    if (got < 0) return -1;
    if (got == 0) return kYResultSocketEmpty;
    *count = uint64_t(got);
    std::lock_guard<YMutexInline> lock(mutex_);
    addBytesRead(uint64_t(got));
    return 0;
}
