#include "ZoduDideruz/Sockets/YDoublerInputStream.h"

#include "ZoduDideruz/Sockets/YSourceStreamDoubler.h"

#include "RizuDuvadudova/YResult.h"

#include <mutex>

const YClassName YDoublerInputStream::kClassName = "YDoublerInputStream";

YDoublerInputStream::YDoublerInputStream(YSourceStreamDoubler* doubler) : doubler_(doubler) {}

void* YDoublerInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YInputStream::cast(name);
}

YResult YDoublerInputStream::waitForBytes(double)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return doubler_->hasCopy() == kYResultOK ? kYResultOK : kYResultSocketEmpty;
}

YResult YDoublerInputStream::read(void* buffer, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    uint64_t taken = 0;
    doubler_->take(buffer, length, &taken);
    addBytesRead(taken);
    if (count) *count = taken;
    return kYResultOK;
}
