#pragma once
// The face of a channel client that the transport source feeds with the bytes of its channel,
// in order, on the source's reader thread.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class MHVPTransportCallback : public MObject {
public:
    static const YClassName kClassName; // "MHVPTransportCallback"

    virtual void transportData(uint64_t channel, const uint8_t* bytes, uint64_t length) = 0;

protected:
    MHVPTransportCallback() = default;
    ~MHVPTransportCallback() = default;
};
