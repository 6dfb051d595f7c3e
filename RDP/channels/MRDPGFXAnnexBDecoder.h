#pragma once
// What the graphics pipeline feeds H.264 in Annex B framing to: a decoder of the media framework
// chosen on first use, whose pictures stay in its own buffers.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class YMediaSample;

class MRDPGFXAnnexBDecoder : public MObject {
public:
    static const YClassName kClassName; // "MRDPGFXAnnexBDecoder"

    // Chooses a decoder when there is none (the first call fixes preferHardware); 0 when one
    // exists afterwards, else -1.
    virtual int32_t init(bool preferHardware) = 0;
    // Takes in the bitstream's parameter sets and, without skip, decodes its pictures. 0, or an
    // error; -1 for no bytes, a side of 0 or less, or no decoder.
    virtual int32_t decode(const uint8_t* bytes, uint32_t size, int32_t width, int32_t height, bool skip) = 0;
    // The next decoded picture, or null when none is ready.
    virtual YSmartPtr<YMediaSample> nextFrame() = 0;
    // Finishes delayed pictures; -1 without a decoder.
    virtual int32_t flush() = 0;

protected:
    MRDPGFXAnnexBDecoder() = default;
    ~MRDPGFXAnnexBDecoder() = default;
};
