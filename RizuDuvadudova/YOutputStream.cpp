/*
 * Keeps the state that output streams share: the cancelled flag, the time-out and the byte counter
 * are read and written under the one stream mutex, so these accessors may be called from several
 * threads. cancel() only sets the flag; a concrete stream whose threads wait on condition_ must
 * wake them itself.
 */
#include "RizuDuvadudova/YOutputStream.h"

#include "RizuDuvadudova/YDataOutputStream.h"

#include <mutex>

const YClassName YOutputStream::kClassName = "YOutputStream";

YOutputStream::~YOutputStream() = default;

void* YOutputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YStream::cast(name);
}

YSmartPtr<YOutputStream> YOutputStream::outputStreamWithData(YMutableData* data)
{
    // Null data gives a null stream rather than one with nowhere to append.
    if (!data) return nullptr;
    return YMake<YDataOutputStream>(data);
}

// outputStreamWithFile lives with the file stream (YFileOutputStream.cpp).

void YOutputStream::cancel()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    cancelled_ = true;
}

void YOutputStream::setTimeout(double seconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    timeout_ = seconds;
}

uint64_t YOutputStream::bytesWritten() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return bytesWritten_;
}

bool YOutputStream::isCancelled() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return cancelled_;
}

double YOutputStream::timeout() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return timeout_;
}
