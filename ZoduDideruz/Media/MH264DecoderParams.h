#pragma once
// Limits of an H.264 decoder, found by casting it.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YResult.h"

#include "RizuDuvadudova/YIntSize.h"

#include <cstdint>

class MH264DecoderParams : public MObject {
public:
    static const YClassName kClassName; // "MH264DecoderParams"

    // Profile 1 Baseline or 2 Main, and the highest level as a level_idc number (52 is 5.2).
    virtual YResult profileLevel(int32_t* profile, int32_t* level) = 0;
    virtual YResult maxSize(YIntSize* size) = 0;

protected:
    MH264DecoderParams() = default;
    ~MH264DecoderParams() = default;
};
