#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioDevice.h"

#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioConnection.h"

#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <pulse/pulseaudio.h>

namespace {

constexpr const char* kYPulseAudioDeviceTag = "YPulseAudioDevice";

struct PulseDefaultChange {
    YPulseAudioConnection* connection;
    bool done = false;
    int success = 0;
};

void pulseDefaultChanged(pa_context*, int success, void* user)
{
    auto* change = static_cast<PulseDefaultChange*>(user);
    change->connection->update([&] {
        change->success = success;
        change->done = true;
    });
}

} // namespace

const YClassName YPulseAudioDevice::kClassName = "YPulseAudioDevice";

YPulseAudioDevice::YPulseAudioDevice(Info info) : info_(std::move(info)) {}

void* YPulseAudioDevice::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YAudioDevice::cast(name);
}

YSmartPtr<YString> YPulseAudioDevice::description() const
{
    const std::string text = "YPulseAudioDevice: name: " + info_.name + ", ID: " + std::to_string(info_.index) +
                             ", UID: " + info_.uid + "\n";
    return YStr(text.c_str());
}

YSmartPtr<YString> YPulseAudioDevice::name() const
{
    return YStr(info_.name.c_str());
}

YSmartPtr<YString> YPulseAudioDevice::uid() const
{
    return YStr(info_.uid.c_str());
}

YResult YPulseAudioDevice::makeDefault(bool source)
{
    YPulseAudioConnection connection;
    if (!connection.connect("Halvane devices")) return kYResultFail;
    PulseDefaultChange change{&connection};
    pa_context* context = connection.context();
    const bool finished = connection.runOperation(
        [&] {
            return source ? pa_context_set_default_source(context, info_.uid.c_str(), pulseDefaultChanged, &change)
                          : pa_context_set_default_sink(context, info_.uid.c_str(), pulseDefaultChanged, &change);
        },
        change.done);
    if (finished && change.success) return kYResultOK;
    YLog(kYPulseAudioDeviceTag, this, kYLogLevelDebug, "setting the default %s failed: %s", source ? "source" : "sink",
         pa_strerror(pa_context_errno(context)));
    return kYResultFail;
}

YResult YPulseAudioDevice::makeDefaultInput()
{
    if (!info_.isSource) return kYResultFail;
    return makeDefault(true);
}

YResult YPulseAudioDevice::makeDefaultOutput()
{
    if (info_.isSource) return kYResultFail;
    return makeDefault(false);
}

YSmartPtr<YArray> YPulseAudioDevice::inputTypes() const
{
    if (!info_.isSource) return YArray::array();
    auto type = YMutableMediaType::audioType(info_.format);
    type->setIntAttribute(kYMediaAttributeSampleRate, info_.sampleRate);
    type->setIntAttribute(kYMediaAttributeChannels, info_.channels);
    type->setIntAttribute(kYMediaAttributeDepthBits, info_.depthBits);
    return YArray::arrayWithObject(type.get());
}
