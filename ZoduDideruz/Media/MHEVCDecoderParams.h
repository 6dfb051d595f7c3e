#pragma once
// The HEVC counterpart of MH264DecoderParams, asked for by name; no back end offers it yet.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YResult.h"

class MHEVCDecoderParams : public MObject {
public:
    static const YClassName kClassName; // "MHEVCDecoderParams"

protected:
    MHEVCDecoderParams() = default;
    ~MHEVCDecoderParams() = default;
};
