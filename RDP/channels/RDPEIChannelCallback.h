#pragma once
// The open multitouch channel: hands the server's PDUs to the plugin.

#include "RDP/channels/HVWTSVirtualChannelCallback.h"

#include "RizuDuvadudova/YObject.h"

class HVWTSVirtualChannel;
class RDPEIPlugin;

class RDPEIChannelCallback : public YObject, public HVWTSVirtualChannelCallback {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    RDPEIChannelCallback(RDPEIPlugin* plugin, HVWTSVirtualChannel* channel);
    ~RDPEIChannelCallback() override;
    void* cast(YClassName name) const override;

    uint32_t OnDataReceived(uint32_t size, const uint8_t* bytes) override;
    uint32_t OnOpen() override { return 0; }
    // The channel is going: once the plugin's frame in progress is out, none is written to it.
    uint32_t OnClose() override;

    // Under the plugin's lock.
    HVWTSVirtualChannel* channel() const { return channel_; }
    void clearChannel() { channel_ = nullptr; }

private:
    RDPEIPlugin* plugin_; // the plugin outlives its channels
    HVWTSVirtualChannel* channel_;
};
