/*
 * Makes a channel callback for each new channel and keeps a reference to the newest one: the
 * manager gets a plain pointer through the out parameter, and channelCallback() answers the same
 * object.
 */
#include "RDP/channels/RDPAudinListenerCallback.h"

#include "RDP/channels/RDPAudinChannelCallback.h"

#include "RizuDuvadudova/YLog.h"

const YClassName RDPAudinListenerCallback::kClassName = "RDPAudinListenerCallback";

RDPAudinListenerCallback::RDPAudinListenerCallback(RDPAudinPlugin* plugin, HVWTSVirtualChannelManager* manager)
    : plugin_(plugin), manager_(manager)
{
}

RDPAudinListenerCallback::~RDPAudinListenerCallback() = default;

void* RDPAudinListenerCallback::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == HVWTSListenerCallback::kClassName)
        return const_cast<HVWTSListenerCallback*>(static_cast<const HVWTSListenerCallback*>(this));
    return YObject::cast(name);
}

uint32_t RDPAudinListenerCallback::OnNewChannelConnection(HVWTSVirtualChannel* channel, uint8_t*, int32_t*,
                                                          HVWTSVirtualChannelCallback** callback)
{
    YLog("Audin", this, kYLogLevelDebug, "OnNewChannelConnection");
    // The assignment drops this listener's reference to the callback of an earlier channel, so the
    // member has to be set before its pointer is given out.
    channelCallback_ = YMake<RDPAudinChannelCallback>(plugin_, manager_, channel);
    *callback = channelCallback_.get();
    return 0;
}
