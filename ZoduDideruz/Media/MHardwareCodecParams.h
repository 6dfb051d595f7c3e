#pragma once
// Control of platform hardware coding, found by casting a codec.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YResult.h"

class MHardwareCodecParams : public MObject {
public:
    static const YClassName kClassName; // "MHardwareCodecParams"

    virtual bool isHardwareSupported() = 0;
    virtual YResult setHardwareEnabled(bool enabled) = 0;
    virtual YResult setHardwareRequired(bool required) = 0;
    virtual bool isHardwareUsed() = 0;

protected:
    MHardwareCodecParams() = default;
    ~MHardwareCodecParams() = default;
};
