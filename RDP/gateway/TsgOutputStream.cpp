/*
 * Sends stream bytes through the tunnel, times the send so that slow ones are logged, and counts
 * the bytes under the stream's mutex once the send has succeeded.
 */
#include "RDP/gateway/TsgOutputStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YTime.h"

#include <mutex>

const YClassName TsgOutputStream::kClassName = "TsgOutputStream";

namespace {

constexpr const char* kTsgOutputStreamTag = "tsg";
constexpr double kTsgOutputStreamLongWrite = 0.01;

} // namespace

void* TsgOutputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YOutputStream::cast(name);
}

YResult TsgOutputStream::write(const void* bytes, uint64_t length)
{
    // An empty write succeeds without reaching the tunnel.
    if (length == 0) return 0;
    const uint64_t started = YMonotonicMicroseconds();
    const int64_t sent = tsg_write(tsg_.get(), static_cast<const uint8_t*>(bytes), length);
    const double seconds = double(YMonotonicMicroseconds() - started) / 1e6;
    if (seconds > kTsgOutputStreamLongWrite)
        YLog(kTsgOutputStreamTag, nullptr, kYLogLevelDebug, "long write %f", seconds);
    // The time is logged before this check, so a slow write that fails shows up too, but its bytes
    // are not counted.
    if (sent < 0) return -1;
    std::lock_guard<YMutexInline> lock(mutex_);
    bytesWritten_ += length;
    return 0;
}
