#pragma once
// Audio input redirection on the dynamic channel "AUDIO_INPUT": the server's sound formats are
// matched against the local capture device's, and once the server opens the channel's recording
// every captured block is sent, through an encoder when the device cannot give the agreed format
// itself. Server messages arrive on the session thread; captured blocks on the capture device's
// thread, which sends them from there.
//
// The capture device and the encoder are replaced only while capture is stopped and the
// channel's handlers are off the device, so the capture thread never uses one that is being let
// go. Log tag "Audin" (debug level throughout, failures included).

#include "RDP/channels/HVWTSPlugin.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class RDPAudinListenerCallback;
class YAudioEncoder;
class YAudioIn;
class YClassFactory;

class RDPAudinPlugin : public YObject, public HVWTSPlugin {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr const char* kChannelName = "AUDIO_INPUT";

    static void registerClass();
    static YObject* create();

    // The capture devices and encoders come from the factory given (the shared one when null).
    explicit RDPAudinPlugin(const YClassFactory* factory = nullptr);
    ~RDPAudinPlugin() override;
    void* cast(YClassName name) const override;

    // HVWTSPlugin.
    YSmartPtr<YString> GetName() override;
    uint32_t Initialize(HVWTSVirtualChannelManager* manager) override;
    uint32_t Connected() override { return 0; }
    uint32_t Disconnected() override { return 0; }
    uint32_t Terminated() override;

    const YClassFactory* factory() const;
    // The capture device (null until the first formats message and after a close) and the
    // encoder in use (null when the device gives the agreed format). Session thread only.
    YAudioIn* device() const { return device_.get(); }
    YAudioEncoder* encoder() const { return encoder_.get(); }
    void setDevice(YAudioIn* device);
    void setEncoder(YAudioEncoder* encoder);
    RDPAudinListenerCallback* listener() const { return listener_.get(); }

private:
    const YClassFactory* factory_;
    YSmartPtr<RDPAudinListenerCallback> listener_;
    YSmartPtr<YAudioIn> device_;
    YSmartPtr<YAudioEncoder> encoder_;
};
