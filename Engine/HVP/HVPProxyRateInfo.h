#pragma once
// The network rate a relay reports in its rate packets: round trip, rate and buffered bytes,
// with the time they arrived. All 0 until the first packet.

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "ZoduDideruz/Sockets/MNetworkRateInfo.h"

class HVPProxyRateInfo : public YObject, public MNetworkRateInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPProxyRateInfo() = default;
    void* cast(YClassName name) const override;
    using YObject::className;

    void setValues(int64_t roundTripMicroseconds, int64_t bytesPerSecond, int64_t bufferedBytes, int64_t receivedAt);
    YNetworkRateInfo rateInfo() override;

private:
    YMutexInline mutex_;
    YNetworkRateInfo info_;
};
