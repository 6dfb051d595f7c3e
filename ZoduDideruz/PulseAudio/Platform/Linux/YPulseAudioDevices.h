#pragma once
// The PulseAudio server's sinks and sources as sound devices, read anew on every call: each
// sink first, in the server's order, then each source.

#include "ZoduDideruz/Media/YAudioDevices.h"

class YPulseAudioDevice;

class YPulseAudioDevices : public YAudioDevices {
    Y_DECLARE_CLASS_NAME()
public:
    YPulseAudioDevices() = default;
    void* cast(YClassName name) const override;
    // Under "YAudioDevices", priority 1.
    static void registerClass();

    // Null when the server cannot be reached.
    YSmartPtr<YArray> devices() const override;
    YSmartPtr<YAudioDevice> defaultInputDevice() const override;
    YSmartPtr<YAudioDevice> defaultOutputDevice() const override;

    // The device of that PulseAudio name, null when there is none.
    static YSmartPtr<YPulseAudioDevice> deviceWithUID(const char* uid);

private:
    YSmartPtr<YAudioDevice> defaultDevice(bool source) const;
};
