#pragma once
// A connection that measures its round-trip time and sending rate.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

struct YNetworkRateInfo {
    int64_t roundTripMicroseconds = 0; // smoothed; 0 before the first sample
    int64_t bytesPerSecond = 0;        // 0 before the first sample
    int64_t bytesWaiting = 0;          // written and not yet sent
    int64_t sampleMicroseconds = 0;    // monotonic time of the sample
};

class MNetworkRateInfo : public MObject {
public:
    static const YClassName kClassName; // "MNetworkRateInfo"

    virtual YNetworkRateInfo rateInfo() = 0;

protected:
    MNetworkRateInfo() = default;
    ~MNetworkRateInfo() = default;
};
