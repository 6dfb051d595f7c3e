#include "RDP/channels/RDPEIListenerCallback.h"

#include "RDP/channels/RDPEIChannelCallback.h"
#include "RDP/channels/RDPEIPlugin.h"

#include "RizuDuvadudova/YLog.h"

const YClassName RDPEIListenerCallback::kClassName = "RDPEIListenerCallback";

RDPEIListenerCallback::RDPEIListenerCallback(RDPEIPlugin* plugin) : plugin_(plugin) {}

RDPEIListenerCallback::~RDPEIListenerCallback()
{
    YLog("RDPEI", this, kYLogLevelDebug, "~RDPEIListenerCallback");
}

void* RDPEIListenerCallback::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == HVWTSListenerCallback::kClassName)
        return const_cast<HVWTSListenerCallback*>(static_cast<const HVWTSListenerCallback*>(this));
    return YObject::cast(name);
}

uint32_t RDPEIListenerCallback::OnNewChannelConnection(HVWTSVirtualChannel* channel, uint8_t*, int32_t*,
                                                       HVWTSVirtualChannelCallback** callback)
{
    channelCallback_ = YMake<RDPEIChannelCallback>(plugin_, channel);
    plugin_->channelOpened(channelCallback_.get());
    *callback = channelCallback_.get();
    return 0;
}
