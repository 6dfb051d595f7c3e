#pragma once
// The static plugin of the channel "drdynvc". It has no thread of its own: once the channel is
// connected it makes the dynamic channel manager (RDPDynVC) with the plugins it was given and
// starts it, and hands it every received message on the session thread. A message lost to the
// static channel's chunk framing ends the session; a bad message inside the channel does not.

#include "RDP/channels/HVWTSPlugin.h"
#include "RDP/channels/RDPSVCPlugin.h"

#include <vector>

class RDPDynVC;
class rdpInstance;

class RDPDRDynVCPlugin : public RDPSVCPlugin {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint32_t kOptions = 0xC0800000;

    RDPDRDynVCPlugin(rdpInstance* instance, std::vector<YSmartPtr<HVWTSPlugin>> plugins);
    ~RDPDRDynVCPlugin() override;
    void* cast(YClassName name) const override;

    void onConnected() override;
    void onDataReceived(wStream* stream) override;
    void onTerminated() override;
    // The dynamic channels' create, close and fragment PDUs depend on each other: once one is lost
    // the client's view of the channels can no longer be trusted, so the session ends.
    void onFramingLost() override;
    bool wantsThread() const override { return false; }
    YSmartPtr<YString> channelName() const override;
    uint32_t channelOptions() const override { return kOptions; }

    // The manager while the channel is connected, else null.
    RDPDynVC* dynVC() const { return dynVC_.get(); }

private:
    rdpInstance* instance_; // the connection outlives its plugins
    std::vector<YSmartPtr<HVWTSPlugin>> plugins_;
    YSmartPtr<RDPDynVC> dynVC_;
};
