/*
 * Passes whole writes to the tunnel and counts the bytes that it took.
 */
#include "RDP/gateway/RdgOutputStream.h"

#include <cstdint>
#include <mutex>

const YClassName RdgOutputStream::kClassName = "RdgOutputStream";

void* RdgOutputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YOutputStream::cast(name);
}

YResult RdgOutputStream::write(const void* bytes, uint64_t length)
{
    if (length > uint64_t(INT64_MAX)) return -1;
    // Returned early because a 0 from rdg_write_tunnel counts as failure below.
    if (length == 0) return 0;
    if (rdg_write_tunnel(rdg_.get(), static_cast<const uint8_t*>(bytes), int64_t(length)) <= 0) return -1;
    std::lock_guard<YMutexInline> lock(mutex_);
    bytesWritten_ += length;
    return 0;
}
