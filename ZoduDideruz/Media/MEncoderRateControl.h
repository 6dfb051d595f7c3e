#pragma once
// Rate control of an encoder, found by casting it.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class MEncoderRateControl : public MObject {
public:
    static const YClassName kClassName; // "MEncoderRateControl"
    // Bits per second, -1 when the encoder cannot tell.
    virtual int64_t averageBitRate() = 0;
    // At most this many bytes in any one second.
    virtual YResult setDataRateLimit(int64_t bytesPerSecond) = 0;

protected:
    MEncoderRateControl() = default;
    ~MEncoderRateControl() = default;
};
