#pragma once
// What one open dynamic channel hands its plugin: whole messages (bytes valid during the call
// only), its opening and its closing.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>


class HVWTSVirtualChannelCallback : public MObject {
public:
    static const YClassName kClassName; // "HVWTSVirtualChannelCallback"

    virtual uint32_t OnDataReceived(uint32_t size, const uint8_t* bytes) = 0;
    virtual uint32_t OnOpen() = 0;
    virtual uint32_t OnClose() = 0;
protected:
    HVWTSVirtualChannelCallback() = default;
    ~HVWTSVirtualChannelCallback() = default;
};
