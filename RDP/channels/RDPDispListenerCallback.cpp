/*
 * Gives each channel the server opens a callback bound to the plugin, and keeps the latest one so
 * that the plugin can reach the channel it writes to.
 */
#include "RDP/channels/RDPDispListenerCallback.h"

#include "RDP/channels/RDPDispChannelCallback.h"

const YClassName RDPDispListenerCallback::kClassName = "RDPDispListenerCallback";

RDPDispListenerCallback::RDPDispListenerCallback(RDPDispPlugin* plugin) : plugin_(plugin)
{
}

RDPDispListenerCallback::~RDPDispListenerCallback() = default;

void* RDPDispListenerCallback::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == HVWTSListenerCallback::kClassName)
        return const_cast<HVWTSListenerCallback*>(static_cast<const HVWTSListenerCallback*>(this));
    return YObject::cast(name);
}

uint32_t RDPDispListenerCallback::OnNewChannelConnection(HVWTSVirtualChannel* channel, uint8_t*, int32_t*,
                                                         HVWTSVirtualChannelCallback** callback)
{
    // The member holds a reference, so the raw pointer handed out below stays valid after the
    // return.
    channelCallback_ = YMake<RDPDispChannelCallback>(plugin_, channel);
    *callback = channelCallback_.get();
    return 0;
}
