#pragma once
// One PulseAudio sink (an output device) or source (an input device, monitors included), as
// the server described it when the list was read: uid is its PulseAudio name, name its
// description.

#include "ZoduDideruz/Media/YAudioDevice.h"

#include <cstdint>
#include <string>

class YPulseAudioDevice : public YAudioDevice {
    Y_DECLARE_CLASS_NAME()
public:
    struct Info {
        uint32_t index = 0;
        std::string uid, name;
        bool isSource = false;
        int32_t sampleRate = 0, channels = 0, depthBits = 0;
        int32_t format = 0; // media format of the sample spec, 0 when it is not integer PCM
    };

    explicit YPulseAudioDevice(Info info);
    void* cast(YClassName name) const override;
    // "YPulseAudioDevice: name: <name>, ID: <index>, UID: <uid>" and a line feed.
    YSmartPtr<YString> description() const override;

    YSmartPtr<YString> name() const override;
    YSmartPtr<YString> uid() const override;
    // Make the server's default source (sink); 0, or -1 when the server refuses.
    YResult makeDefaultInput() override;
    YResult makeDefaultOutput() override;
    bool hasInput() const override { return info_.isSource; }
    bool hasOutput() const override { return !info_.isSource; }
    // A source's sample format as one PCM type; empty for a sink.
    YSmartPtr<YArray> inputTypes() const override;

    uint32_t index() const { return info_.index; }

private:
    YResult makeDefault(bool source);
    Info info_;
};
