#pragma once
// The graphics pipeline's listener: each channel the server opens gets a new channel callback,
// which replaces the earlier one.

#include "RDP/channels/HVWTSListenerCallback.h"

#include "RizuDuvadudova/YObject.h"

class RDPGFXChannelCallback;
class RDPGFXPlugin;

class RDPGFXListenerCallback : public YObject, public HVWTSListenerCallback {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit RDPGFXListenerCallback(RDPGFXPlugin* plugin);
    ~RDPGFXListenerCallback() override;
    void* cast(YClassName name) const override;

    uint32_t OnNewChannelConnection(HVWTSVirtualChannel* channel, uint8_t* data, int32_t* accept,
                                    HVWTSVirtualChannelCallback** callback) override;
    RDPGFXChannelCallback* channelCallback() const { return channelCallback_.get(); }

private:
    RDPGFXPlugin* plugin_; // the plugin owns its listener
    YSmartPtr<RDPGFXChannelCallback> channelCallback_;
};
