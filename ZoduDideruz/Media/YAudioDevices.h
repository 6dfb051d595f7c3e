#pragma once
// The sound devices of the system; a back end registers under "YAudioDevices".

#include "ZoduDideruz/Media/YMediaFactory.h"

#include "RizuDuvadudova/YObject.h"

class YArray;
class YAudioDevice;

class YAudioDevices : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    Y_MEDIA_CREATE(YAudioDevices)
    void* cast(YClassName name) const override;

    // Every device (YArray of YAudioDevice); the base has none.
    virtual YSmartPtr<YArray> devices() const;
    // The devices with input (output), in the order of devices.
    virtual YSmartPtr<YArray> inputDevices() const;
    virtual YSmartPtr<YArray> outputDevices() const;
    // The base has none.
    virtual YSmartPtr<YAudioDevice> defaultInputDevice() const;
    virtual YSmartPtr<YAudioDevice> defaultOutputDevice() const;

protected:
    YAudioDevices() = default;

private:
    YSmartPtr<YArray> devicesWith(bool (YAudioDevice::*test)() const) const;
};
