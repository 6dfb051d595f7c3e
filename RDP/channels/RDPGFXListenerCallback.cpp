/*
 * Makes a channel callback for a newly opened channel from the plugin and the channel, and hands
 * out a plain pointer to it while channelCallback_ keeps the object.
 */
#include "RDP/channels/RDPGFXListenerCallback.h"

#include "RDP/channels/RDPGFXChannelCallback.h"

#include "RizuDuvadudova/YLog.h"

const YClassName RDPGFXListenerCallback::kClassName = "RDPGFXListenerCallback";

RDPGFXListenerCallback::RDPGFXListenerCallback(RDPGFXPlugin* plugin) : plugin_(plugin) {}

RDPGFXListenerCallback::~RDPGFXListenerCallback()
{
    YLog("RDPGFX.Main", nullptr, kYLogLevelDebug, "~RDPGFXListenerCallback");
}

void* RDPGFXListenerCallback::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // HVWTSListenerCallback is a second base, so its part may lie at another address than the
    // object; static_cast yields that address before it becomes void*.
    if (name == HVWTSListenerCallback::kClassName)
        return const_cast<HVWTSListenerCallback*>(static_cast<const HVWTSListenerCallback*>(this));
    return YObject::cast(name);
}

uint32_t RDPGFXListenerCallback::OnNewChannelConnection(HVWTSVirtualChannel* channel, uint8_t*, int32_t*,
                                                        HVWTSVirtualChannelCallback** callback)
{
    channelCallback_ = YMake<RDPGFXChannelCallback>(plugin_, channel);
    *callback = channelCallback_.get();
    return 0;
}
