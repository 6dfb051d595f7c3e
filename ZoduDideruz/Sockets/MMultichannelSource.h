#pragma once
// A connection that carries several byte streams on 8-bit channels and whole messages on
// 16-bit channels, read apart from each other.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class YMutableData;

class MMultichannelSource : public MObject {
public:
    static const YClassName kClassName; // "MMultichannelSource"

    // Stream bytes: with a channel slot, those of one channel (stored in the slot). 0 with the
    // count, -102 when nothing is there, another code on failure.
    virtual YResult readFromChannel(uint8_t* channel, void* buffer, uint64_t capacity, uint64_t* count) = 0;
    // One whole message: 0 with its channel, flags and bytes (valid until the next call), -102
    // when none is there.
    virtual YResult readMessage(uint16_t* channel, uint32_t* flags, YSmartPtr<YMutableData>* data) = 0;

protected:
    MMultichannelSource() = default;
    ~MMultichannelSource() = default;
};
