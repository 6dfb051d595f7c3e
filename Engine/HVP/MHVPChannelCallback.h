#pragma once
// The face of a channel client that the client core tells how the agent answered its channel
// open (the result: 0 or more opened, negative refused), and that its channel went away.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class HVPTransportDest;

class MHVPChannelCallback : public MObject {
public:
    static const YClassName kClassName; // "MHVPChannelCallback"

    virtual void channelOpened(HVPTransportDest* destination, uint64_t channel, int64_t result) = 0;
    virtual void channelClosed() = 0;

protected:
    MHVPChannelCallback() = default;
    ~MHVPChannelCallback() = default;
};
