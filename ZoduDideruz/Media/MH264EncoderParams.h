#pragma once
// Settings of an H.264 encoder, found by casting it.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YIntSize.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class MH264EncoderParams : public MObject {
public:
    static const YClassName kClassName; // "MH264EncoderParams"
    virtual YResult maxSize(YIntSize* size) = 0;
    // Profile 1 Baseline, 2 Main, 3 Extended, 4 High; level as ten times the level number, 0 for
    // the automatic level.
    virtual YResult profileLevel(int32_t* profile, int32_t* level) = 0;
    virtual YResult setProfileLevel(int32_t profile, int32_t level) = 0;
    virtual int32_t framesInFlight() = 0;
    virtual YResult setMaxKeyFrameInterval(int32_t frames) = 0;
    virtual YResult maxKeyFrameInterval(int32_t* frames) = 0;
    virtual YResult setMaxKeyFrameIntervalDuration(double seconds) = 0;
    virtual YResult maxKeyFrameIntervalDuration(double* seconds) = 0;
    virtual YResult setAllowTemporalCompression(bool allow) = 0;
    virtual YResult setAllowFrameReordering(bool allow) = 0;

protected:
    MH264EncoderParams() = default;
    ~MH264EncoderParams() = default;
};
