#pragma once
// The static channel plugin of "cliprdr": it makes the clipboard channel once its thread has
// started, hands it every whole message and every event of the session, and lets it go when the
// channel ends.

#include "RDP/channels/RDPSVCPlugin.h"

class RDPClipboardChannel;

class cliprdrPlugin : public RDPSVCPlugin {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint32_t kChannelOptions = 0xC0A00000;

    cliprdrPlugin();
    ~cliprdrPlugin() override;
    void* cast(YClassName name) const override;

    YSmartPtr<YString> channelName() const override;
    uint32_t channelOptions() const override { return kChannelOptions; }
    void onConnected() override;
    void onDataReceived(wStream* stream) override;
    void onEvent(RDP_EVENT* event) override;
    void onTerminated() override;

    YSmartPtr<RDPClipboardChannel> channel() const;

private:
    mutable YMutexInline channelMutex_;
    YSmartPtr<RDPClipboardChannel> channel_;
};
