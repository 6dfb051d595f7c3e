/*
 * Keeps the latest rate sample under a mutex, so a reader on another thread gets the four values
 * of one setValues call, not a mix of two.
 */
#include "Engine/HVP/HVPProxyRateInfo.h"

#include <mutex>

const YClassName HVPProxyRateInfo::kClassName = "HVPProxyRateInfo";

void* HVPProxyRateInfo::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The cast to the second base can shift the pointer, so the interface address is not
    // interchangeable with self().
    if (name == MNetworkRateInfo::kClassName) return static_cast<MNetworkRateInfo*>(const_cast<HVPProxyRateInfo*>(this));
    return YObject::cast(name);
}

void HVPProxyRateInfo::setValues(int64_t roundTripMicroseconds, int64_t bytesPerSecond, int64_t bufferedBytes,
                                 int64_t receivedAt)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    info_ = YNetworkRateInfo{roundTripMicroseconds, bytesPerSecond, bufferedBytes, receivedAt};
}

YNetworkRateInfo HVPProxyRateInfo::rateInfo()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return info_;
}
