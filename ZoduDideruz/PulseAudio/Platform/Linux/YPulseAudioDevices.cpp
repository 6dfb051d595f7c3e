/*
 * A query fills a PulseDeviceListing on its own stack: pulseDeviceList connects, then sends three
 * requests in turn and waits for each to finish. The callbacks copy what the server reports into
 * the listing through the connection's update. The public methods then turn the plain records into
 * device objects, either the whole list or the first one that fits. As no listing outlives its
 * query, an index or default name is only as fresh as the call that returned it.
 */
#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioDevices.h"

#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioConnection.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioDevice.h"

#include "ZoduDideruz/Media/YMediaTypeConstants.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <pulse/pulseaudio.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kYPulseAudioDevicesTag = "YPulseAudioDevices";

// Shared by the waiting query and the callbacks. The connection pointer refers to a local of
// pulseDeviceList, so it is valid only while that function runs; the copied records and names
// remain usable afterwards.
struct PulseDeviceListing {
    YPulseAudioConnection* connection = nullptr;
    std::vector<YPulseAudioDevice::Info> devices;
    std::string defaultSink, defaultSource;
    bool done = false;
};

// The media format and depth of a PulseAudio sample format.
void pulseDeviceFormat(const pa_sample_spec& spec, YPulseAudioDevice::Info& info)
{
    info.sampleRate = int32_t(spec.rate);
    info.channels = int32_t(spec.channels);
    // pa_sample_size gives bytes: 2 for S16LE makes 16 bits, 3 for S24LE makes 24. The depth is
    // filled in even when the format below ends up 0.
    info.depthBits = int32_t(pa_sample_size(&spec) * 8);
    switch (spec.format) {
    case PA_SAMPLE_S16LE:
    case PA_SAMPLE_S24LE:
    case PA_SAMPLE_S32LE: info.format = kYMediaFormatPCM; break;
    case PA_SAMPLE_U8: info.format = kYMediaFormatPCM_U8; break;
    default: info.format = 0; break;
    }
}

template <class PulseInfo> void pulseDeviceAppend(PulseDeviceListing* listing, const PulseInfo* found, int last, bool source)
{
    listing->connection->update([&] {
        // PulseAudio calls once per device with last at 0, then once more with last non-zero and
        // no device. The test must come before found is read.
        if (last) {
            listing->done = true;
            return;
        }
        YPulseAudioDevice::Info info;
        info.index = found->index;
        info.uid = found->name ? found->name : "";
        // Relies on uid being set just above: a device without a description shows its PulseAudio
        // name.
        info.name = found->description ? found->description : info.uid;
        info.isSource = source;
        pulseDeviceFormat(found->sample_spec, info);
        listing->devices.push_back(std::move(info));
    });
}

void pulseDeviceSink(pa_context*, const pa_sink_info* found, int last, void* user)
{
    pulseDeviceAppend(static_cast<PulseDeviceListing*>(user), found, last, false);
}

void pulseDeviceSource(pa_context*, const pa_source_info* found, int last, void* user)
{
    pulseDeviceAppend(static_cast<PulseDeviceListing*>(user), found, last, true);
}

void pulseDeviceServer(pa_context*, const pa_server_info* found, void* user)
{
    auto* listing = static_cast<PulseDeviceListing*>(user);
    listing->connection->update([&] {
        // found may be null when the request fails. Both names then stay empty, and done is still
        // set so that the wait ends.
        listing->defaultSink = found && found->default_sink_name ? found->default_sink_name : "";
        listing->defaultSource = found && found->default_source_name ? found->default_source_name : "";
        listing->done = true;
    });
}

// Reads the server's defaults, then its sinks and sources; false when any step fails.
bool pulseDeviceList(PulseDeviceListing& listing)
{
    YPulseAudioConnection connection;
    if (!connection.connect("Halvane devices")) return false;
    listing.connection = &connection;
    pa_context* context = connection.context();
    // Sinks are requested before sources, and both append to one vector, which gives the list its
    // order.
    const std::vector<std::function<pa_operation*()>> steps = {
        [&] { return pa_context_get_server_info(context, pulseDeviceServer, &listing); },
        [&] { return pa_context_get_sink_info_list(context, pulseDeviceSink, &listing); },
        [&] { return pa_context_get_source_info_list(context, pulseDeviceSource, &listing); },
    };
    for (const auto& step : steps) {
        // The step before left done true; without the reset this step would look finished before
        // its callback had run.
        listing.done = false;
        if (!connection.runOperation(step, listing.done)) {
            YLog(kYPulseAudioDevicesTag, nullptr, kYLogLevelDebug, "listing devices failed: %s",
                 pa_strerror(pa_context_errno(context)));
            return false;
        }
    }
    return true;
}

YObject* createYPulseAudioDevices()
{
    return new YPulseAudioDevices();
}

} // namespace

const YClassName YPulseAudioDevices::kClassName = "YPulseAudioDevices";

void* YPulseAudioDevices::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YAudioDevices::cast(name);
}

void YPulseAudioDevices::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YAudioDevices::kClassName, createYPulseAudioDevices, 1);
}

YSmartPtr<YArray> YPulseAudioDevices::devices() const
{
    PulseDeviceListing listing;
    // Null means the listing failed, while a server without devices gives an empty array.
    if (!pulseDeviceList(listing)) return nullptr;
    YSmartPtr<YMutableArray> devices = YMutableArray::array();
    for (const YPulseAudioDevice::Info& info : listing.devices) devices->addObject(YMake<YPulseAudioDevice>(info).get());
    return devices;
}

YSmartPtr<YPulseAudioDevice> YPulseAudioDevices::deviceWithUID(const char* uid)
{
    PulseDeviceListing listing;
    // A null uid ends here before any connection is made, and must not reach the string comparison
    // below.
    if (!uid || !pulseDeviceList(listing)) return nullptr;
    for (const YPulseAudioDevice::Info& info : listing.devices)
        if (info.uid == uid) return YMake<YPulseAudioDevice>(info);
    return nullptr;
}

YSmartPtr<YAudioDevice> YPulseAudioDevices::defaultDevice(bool source) const
{
    PulseDeviceListing listing;
    if (!pulseDeviceList(listing)) return nullptr;
    const std::string& wanted = source ? listing.defaultSource : listing.defaultSink;
    // The requests are separate, so the default read first may be gone by the time the devices are
    // listed; the result is then null.
    for (const YPulseAudioDevice::Info& info : listing.devices)
        if (info.isSource == source && info.uid == wanted) return YMake<YPulseAudioDevice>(info);
    YLog(kYPulseAudioDevicesTag, this, kYLogLevelDebug, "no default %s", source ? "source" : "sink");
    return nullptr;
}

YSmartPtr<YAudioDevice> YPulseAudioDevices::defaultInputDevice() const
{
    return defaultDevice(true);
}

YSmartPtr<YAudioDevice> YPulseAudioDevices::defaultOutputDevice() const
{
    return defaultDevice(false);
}
