/*
 * Supplies the defaults a device back end inherits: a generic name, no uid, and a refusal to
 * become the default device.
 */
#include "ZoduDideruz/Media/YAudioDevice.h"

#include "RizuDuvadudova/YString.h"

const YClassName YAudioDevice::kClassName = "YAudioDevice";

void* YAudioDevice::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YAudioDevice::description() const
{
    YSmartPtr<YString> deviceName = name();
    // The name comes from the virtual name(), so an override shows up here, and one that returns
    // null prints as "(null)".
    return YString::stringWithFormat("YAudioDevice: name: %s", deviceName ? deviceName->UTF8String() : "(null)");
}

YSmartPtr<YString> YAudioDevice::name() const { return YString::stringWithUTF8String("YAudioDevice"); }

YSmartPtr<YString> YAudioDevice::uid() const { return nullptr; }

YResult YAudioDevice::makeDefaultInput() { return kYResultNotImplemented; }

YResult YAudioDevice::makeDefaultOutput() { return kYResultNotImplemented; }
