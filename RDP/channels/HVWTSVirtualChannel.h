#pragma once
// One open dynamic channel as its plugin sees it. Write may be called from any thread.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>


class HVWTSVirtualChannel : public MObject {
public:
    static const YClassName kClassName; // "HVWTSVirtualChannel"

    // Sends one message (reserved is null); 0, or 1 when a PDU could not be sent.
    virtual uint32_t Write(uint32_t size, const uint8_t* bytes, void* reserved) = 0;
    // Logs the id and closes nothing: the server closes channels. Returns 1.
    virtual uint32_t Close() = 0;
    virtual uint32_t GetChannelId() = 0;
protected:
    HVWTSVirtualChannel() = default;
    ~HVWTSVirtualChannel() = default;
};
