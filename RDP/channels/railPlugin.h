#pragma once
// The static channel plugin of "rail" (RemoteApp). It has no thread of its own: received orders
// are read on the thread that delivers the channel's data, the session's events on the thread
// that posts them. The order context is made when the channel connects.

#include "RDP/channels/RDPSVCPlugin.h"

#include <atomic>

class rdpRailOrder;
struct rdpClientSettings;

class railPlugin : public RDPSVCPlugin {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint32_t kChannelOptions = 0xC0A00000;

    // The settings (program, folder, arguments) outlive the plugin's attempt.
    explicit railPlugin(rdpClientSettings* settings);
    ~railPlugin() override;
    void* cast(YClassName name) const override;

    YSmartPtr<YString> channelName() const override;
    uint32_t channelOptions() const override { return kChannelOptions; }
    bool wantsThread() const override { return false; }
    void onConnected() override;
    void onDataReceived(wStream* stream) override;
    void onEvent(RDP_EVENT* event) override;

    // Set by a HandshakeEx that asks for high-definition windows; kept for the session.
    bool isHighDefinition() const { return highDefinition_; }
    void setHighDefinition(bool on) { highDefinition_ = on; }
    YSmartPtr<rdpRailOrder> orders() const;

private:
    rdpClientSettings* settings_;
    mutable YMutexInline ordersMutex_;
    YSmartPtr<rdpRailOrder> orders_;
    std::atomic<bool> highDefinition_{false};
};
