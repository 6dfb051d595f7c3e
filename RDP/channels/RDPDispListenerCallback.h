#pragma once
// The display control plugin's listener: each channel the server opens gets a new channel
// callback, which replaces the earlier one.

#include "RDP/channels/HVWTSListenerCallback.h"

#include "RizuDuvadudova/YObject.h"

class RDPDispChannelCallback;
class RDPDispPlugin;

class RDPDispListenerCallback : public YObject, public HVWTSListenerCallback {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit RDPDispListenerCallback(RDPDispPlugin* plugin);
    ~RDPDispListenerCallback() override;
    void* cast(YClassName name) const override;

    uint32_t OnNewChannelConnection(HVWTSVirtualChannel* channel, uint8_t* data, int32_t* accept,
                                    HVWTSVirtualChannelCallback** callback) override;

    RDPDispChannelCallback* channelCallback() const { return channelCallback_.get(); }

private:
    RDPDispPlugin* plugin_; // the plugin owns its listener
    YSmartPtr<RDPDispChannelCallback> channelCallback_;
};
