#include "RDP/channels/RDPEIChannelCallback.h"

#include "RDP/channels/RDPEIPlugin.h"

#include "RizuDuvadudova/YLog.h"

const YClassName RDPEIChannelCallback::kClassName = "RDPEIChannelCallback";

RDPEIChannelCallback::RDPEIChannelCallback(RDPEIPlugin* plugin, HVWTSVirtualChannel* channel)
    : plugin_(plugin), channel_(channel)
{
}

RDPEIChannelCallback::~RDPEIChannelCallback()
{
    YLog("RDPEI", this, kYLogLevelDebug, "~RDPEIChannelCallback");
}

void* RDPEIChannelCallback::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == HVWTSVirtualChannelCallback::kClassName)
        return const_cast<HVWTSVirtualChannelCallback*>(static_cast<const HVWTSVirtualChannelCallback*>(this));
    return YObject::cast(name);
}

uint32_t RDPEIChannelCallback::OnDataReceived(uint32_t size, const uint8_t* bytes)
{
    return plugin_->receivePDU(size, bytes);
}

uint32_t RDPEIChannelCallback::OnClose()
{
    plugin_->channelClosing(this);
    return 0;
}
