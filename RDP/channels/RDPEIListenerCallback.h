#pragma once
// The multitouch plugin's listener: each channel the server opens gets a channel callback, kept
// as the plugin's open channel.

#include "RDP/channels/HVWTSListenerCallback.h"

#include "RizuDuvadudova/YObject.h"

class RDPEIChannelCallback;
class RDPEIPlugin;

class RDPEIListenerCallback : public YObject, public HVWTSListenerCallback {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit RDPEIListenerCallback(RDPEIPlugin* plugin);
    ~RDPEIListenerCallback() override;
    void* cast(YClassName name) const override;

    uint32_t OnNewChannelConnection(HVWTSVirtualChannel* channel, uint8_t* data, int32_t* accept,
                                    HVWTSVirtualChannelCallback** callback) override;

    RDPEIChannelCallback* channelCallback() const { return channelCallback_.get(); }

private:
    RDPEIPlugin* plugin_; // the plugin owns its listener
    YSmartPtr<RDPEIChannelCallback> channelCallback_;
};
