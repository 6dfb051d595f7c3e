#pragma once
// The plugin's answer to a server's request for a channel of the name it listens to: it stores the
// callback that takes the channel's messages, or clears the accept flag to refuse the channel.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class HVWTSVirtualChannel;
class HVWTSVirtualChannelCallback;

class HVWTSListenerCallback : public MObject {
public:
    static const YClassName kClassName; // "HVWTSListenerCallback"

    // data is always null; accept is preset to 1.
    virtual uint32_t OnNewChannelConnection(HVWTSVirtualChannel* channel, uint8_t* data, int32_t* accept,
                                            HVWTSVirtualChannelCallback** callback) = 0;
protected:
    HVWTSListenerCallback() = default;
    ~HVWTSListenerCallback() = default;
};
