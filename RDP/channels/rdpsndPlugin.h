#pragma once
// The static channel plugin of "rdpsnd": on its own thread it makes the audio output channel with
// the session's quality mode once connected, hands it every whole PDU, runs its tick on each
// interval it asks for, and lets it go when the channel ends.

#include "RDP/channels/RDPSVCPlugin.h"

#include <cstdint>

class RDPSoundChannel;
class YClassFactory;

class rdpsndPlugin : public RDPSVCPlugin {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint32_t kChannelOptions = 0xC0000000;

    // The quality mode as the protocol numbers it (0 dynamic, 1 medium, 2 high); the channel's
    // output and decoders come from the factory (the shared one when null).
    explicit rdpsndPlugin(uint16_t qualityMode, const YClassFactory* factory = nullptr);
    ~rdpsndPlugin() override;
    void* cast(YClassName name) const override;

    YSmartPtr<YString> channelName() const override;
    uint32_t channelOptions() const override { return kChannelOptions; }
    void onConnected() override;
    void onDataReceived(wStream* stream) override;
    void onInterval() override;
    void onTerminated() override;

    uint16_t qualityMode() const { return qualityMode_; }
    YSmartPtr<RDPSoundChannel> channel() const;

private:
    const uint16_t qualityMode_;
    const YClassFactory* factory_;
    mutable YMutexInline channelMutex_;
    YSmartPtr<RDPSoundChannel> channel_;
};
