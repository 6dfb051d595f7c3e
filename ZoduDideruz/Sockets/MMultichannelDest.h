#pragma once
// A connection that sends several byte streams on 8-bit channels and unreliable messages on
// 16-bit channels.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class YOutputStream;

class MMultichannelDest : public MObject {
public:
    static const YClassName kClassName; // "MMultichannelDest"

    // The output stream of the channel, made on first request.
    virtual YSmartPtr<YOutputStream> destStreamForChannel(uint8_t channel) = 0;
    // Sends a message on the channel; the time is advisory.
    virtual YResult writeMessage(uint16_t channel, const void* bytes, uint64_t length, double time) = 0;

protected:
    MMultichannelDest() = default;
    ~MMultichannelDest() = default;
};
