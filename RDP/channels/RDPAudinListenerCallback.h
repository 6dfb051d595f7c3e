#pragma once
// The audio input plugin's listener: each channel the server opens gets a new channel callback,
// which replaces the earlier one.

#include "RDP/channels/HVWTSListenerCallback.h"

#include "RizuDuvadudova/YObject.h"

class HVWTSVirtualChannelManager;
class RDPAudinChannelCallback;
class RDPAudinPlugin;

class RDPAudinListenerCallback : public YObject, public HVWTSListenerCallback {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    RDPAudinListenerCallback(RDPAudinPlugin* plugin, HVWTSVirtualChannelManager* manager);
    ~RDPAudinListenerCallback() override;
    void* cast(YClassName name) const override;

    uint32_t OnNewChannelConnection(HVWTSVirtualChannel* channel, uint8_t* data, int32_t* accept,
                                    HVWTSVirtualChannelCallback** callback) override;

    RDPAudinChannelCallback* channelCallback() const { return channelCallback_.get(); }

private:
    RDPAudinPlugin* plugin_; // the plugin owns its listener
    HVWTSVirtualChannelManager* manager_;
    YSmartPtr<RDPAudinChannelCallback> channelCallback_;
};
