#pragma once
// The open display control channel: reads the server's PDUs (only its capabilities are acted on).

#include "RDP/channels/HVWTSVirtualChannelCallback.h"

#include "RizuDuvadudova/YObject.h"

class HVWTSVirtualChannel;
class RDPDispPlugin;

class RDPDispChannelCallback : public YObject, public HVWTSVirtualChannelCallback {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr uint32_t kPduTypeCaps = 5;
    static constexpr uint32_t kPduTypeMonitorLayout = 2;

    RDPDispChannelCallback(RDPDispPlugin* plugin, HVWTSVirtualChannel* channel);
    void* cast(YClassName name) const override;

    // 0, or 13 for a PDU too short for what it says it is.
    uint32_t OnDataReceived(uint32_t size, const uint8_t* bytes) override;
    uint32_t OnOpen() override { return 0; }
    // The channel is going: layouts are no longer written to it.
    uint32_t OnClose() override
    {
        channel_ = nullptr;
        return 0;
    }

    HVWTSVirtualChannel* channel() const { return channel_; }

private:
    RDPDispPlugin* plugin_; // the plugin outlives its channels
    HVWTSVirtualChannel* channel_; // cleared when the channel closes
};
