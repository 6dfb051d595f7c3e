#include "RDP/channels/RDPAudinChannelCallback.h"

#include "RDP/channels/HVWTSVirtualChannel.h"
#include "RDP/channels/RDPAudinPlugin.h"
#include "RDP/codec/CodecByteReader.h"

#include "ZoduDideruz/Media/YAudioEncoder.h"
#include "ZoduDideruz/Media/YAudioIn.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"

#include <cstring>

namespace {

constexpr const char* kRDPAudinChannelCallbackTag = "Audin";
// MessageId, NumFormats and cbSizeFormatsPacket.
constexpr uint32_t kRDPAudinChannelCallbackFormatsHeader = 9;

} // namespace

const YClassName RDPAudinChannelCallback::kClassName = "RDPAudinChannelCallback";

RDPAudinChannelCallback::RDPAudinChannelCallback(RDPAudinPlugin* plugin, HVWTSVirtualChannelManager* manager,
                                                 HVWTSVirtualChannel* channel)
    : plugin_(plugin), manager_(manager), channel_(channel)
{
}

RDPAudinChannelCallback::~RDPAudinChannelCallback()
{
    // A channel let go without its close still takes its handlers off the device.
    stopCapture();
}

void* RDPAudinChannelCallback::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == HVWTSVirtualChannelCallback::kClassName)
        return const_cast<HVWTSVirtualChannelCallback*>(static_cast<const HVWTSVirtualChannelCallback*>(this));
    return YObject::cast(name);
}

uint32_t RDPAudinChannelCallback::OnDataReceived(uint32_t size, const uint8_t* bytes)
{
    if (size == 0 || !bytes) {
        YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "empty message");
        return 1;
    }
    YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "MessageId=0x%x", unsigned(bytes[0]));
    switch (bytes[0]) {
    case kVersion: return onVersion(bytes, size);
    case kFormats: return onFormats(bytes, size);
    case kOpen: return onOpen(bytes, size);
    case kFormatChange: return onFormatChange(bytes, size);
    default:
        YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "unknown MessageId=0x%x", unsigned(bytes[0]));
        return 1;
    }
}

uint32_t RDPAudinChannelCallback::OnClose()
{
    YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "OnClose");
    stopCapture();
    plugin_->setDevice(nullptr);
    formats_.clear();
    channel_ = nullptr;
    return 0;
}

uint32_t RDPAudinChannelCallback::onVersion(const uint8_t* bytes, uint32_t size)
{
    uint32_t version = 0;
    if (!readValue(bytes, size, "version message", &version)) return 1;
    YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "Version=%d", int(version));
    return send(std::vector<uint8_t>(bytes, bytes + 5));
}

uint32_t RDPAudinChannelCallback::onFormats(const uint8_t* bytes, uint32_t size)
{
    CodecByteReader reader(bytes + 1, size - 1);
    uint32_t count = 0, packetSize = 0;
    if (!reader.u32(count)) {
        YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "formats message too short (%u bytes)", size);
        return 1;
    }
    YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "NumFormats %d", int(count));
    if (count == 0 || count > kMaximumFormats) {
        YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "bad NumFormats %d", int(count));
        return 1;
    }
    if (!reader.u32(packetSize) || packetSize > size) {
        YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "cbSizeFormatsPacket %u past the message of %u bytes",
             packetSize, size);
        return 1;
    }
    // Every record is read before anything changes, so a bad list leaves the agreed one in place.
    std::vector<RDPAudioFormat> offered(count);
    uint64_t offset = kRDPAudinChannelCallbackFormatsHeader;
    for (uint32_t i = 0; i < count; ++i) {
        if (!RDPAudioFormat::read(bytes, size, &offset, &offered[i])) {
            YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "format %d runs past the message", int(i));
            return 1;
        }
    }
    stopCapture();
    formats_.clear();
    formats_.reserve(count);
    YSmartPtr<YAudioIn> device = YAudioIn::create(plugin_->factory(), 0);
    plugin_->setDevice(device.get());
    YSmartPtr<YArray> supported = device ? device->supportedTypes() : nullptr;
    std::vector<uint8_t> answer{kFormats, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const RDPAudioFormat& format : offered) {
        YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug,
             "wFormatTag=%d nChannels=%d nSamplesPerSec=%d avgBytes=%d nBlockAlign=%d wBitsPerSample=%d cbSize=%d",
             int(format.wFormatTag), int(format.nChannels), int(format.nSamplesPerSec), int(format.nAvgBytesPerSec),
             int(format.nBlockAlign), int(format.wBitsPerSample), int(format.cbSize));
        YSmartPtr<YMediaType> type = format.mediaType();
        bool accepted = false;
        for (uint64_t i = 0; type && supported && i < supported->count() && !accepted; ++i) {
            YSmartPtr<YMediaType> candidate = supported->objectAtIndexAs<YMediaType>(i);
            accepted = candidate && candidate->isCompatible(type.get());
        }
        if (!accepted) continue;
        YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "format ok");
        formats_.push_back(format);
        format.append(&answer);
    }
    const uint32_t accepted = uint32_t(formats_.size());
    const uint32_t length = uint32_t(answer.size());
    std::memcpy(answer.data() + 1, &accepted, 4);
    std::memcpy(answer.data() + 5, &length, 4);
    send({kDataIncoming});
    return send(answer);
}

bool RDPAudinChannelCallback::readValue(const uint8_t* bytes, uint32_t size, const char* what, uint32_t* value) const
{
    CodecByteReader reader(bytes + 1, size - 1);
    if (reader.u32(*value)) return true;
    YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "%s too short (%u bytes)", what, size);
    return false;
}

bool RDPAudinChannelCallback::validIndex(uint32_t index) const
{
    if (index < formats_.size()) return true;
    YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "invalid format index %d (total %d)", int(index),
         int(formats_.size()));
    return false;
}

bool RDPAudinChannelCallback::configureDevice(YAudioIn* device, uint32_t index)
{
    YSmartPtr<YMediaType> type = formats_[index].mediaType();
    if (!type) return false;
    if (device->setMediaType(type.get()) >= 0) {
        YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "Audio device accepted direct type");
        return true;
    }
    YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "audio device does not accept the format, trying encoder");
    const YClassFactory* factory = plugin_->factory();
    const int64_t encoders = factory->implementationCount(true, YAudioEncoder::kClassName);
    YSmartPtr<YArray> supported = device->supportedTypes();
    for (int64_t e = 0; e < encoders; ++e) {
        YSmartPtr<YAudioEncoder> encoder = YAudioEncoder::create(factory, e);
        if (!encoder || encoder->setOutputType(type.get()) != 0) continue;
        YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "encoder found - %s", encoder->className());
        for (uint64_t i = 0; supported && i < supported->count(); ++i) {
            YSmartPtr<YMediaType> input = supported->objectAtIndexAs<YMediaType>(i);
            if (!input || encoder->setInputType(input.get()) != 0) continue;
            if (device->setMediaType(input.get()) < 0) continue;
            // The first encoder the device can feed is kept: asking later ones would change the
            // device's format under it, or undo the success when they are refused.
            YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "media type set");
            plugin_->setEncoder(encoder.get());
            return true;
        }
    }
    return false;
}

uint32_t RDPAudinChannelCallback::onOpen(const uint8_t* bytes, uint32_t size)
{
    CodecByteReader reader(bytes + 1, size - 1);
    uint32_t framesPerPacket = 0, initialFormat = 0;
    if (!reader.u32(framesPerPacket) || !reader.u32(initialFormat)) {
        YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "open message too short (%u bytes)", size);
        return 1;
    }
    YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "processOpen: FramesPerPacket=%d initialFormat=%d",
         int(framesPerPacket), int(initialFormat));
    if (!validIndex(initialFormat)) return 1;
    stopCapture();
    plugin_->setEncoder(nullptr);
    YAudioIn* device = plugin_->device();
    const bool opened = device && configureDevice(device, initialFormat);
    sendValue(kFormatChange, initialFormat);
    const uint32_t result = sendValue(kOpenReply, opened ? 0 : kOpenFailed);
    if (opened) {
        YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug,
             startCapture() ? "Recording started normally" : "Failed to start recording");
    }
    return result;
}

uint32_t RDPAudinChannelCallback::onFormatChange(const uint8_t* bytes, uint32_t size)
{
    uint32_t newFormat = 0;
    if (!readValue(bytes, size, "format change", &newFormat)) return 1;
    YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "NewFormat=%d", int(newFormat));
    if (!validIndex(newFormat)) return 1;
    if (plugin_->device()) {
        stopCapture();
        // The new device takes the new format itself: an encoder set up for the old one would
        // turn its blocks into something else.
        plugin_->setEncoder(nullptr);
        YSmartPtr<YAudioIn> device = YAudioIn::create(plugin_->factory(), 0);
        plugin_->setDevice(device.get());
        YSmartPtr<YMediaType> type = formats_[newFormat].mediaType();
        if (!device || !type || device->setMediaType(type.get()) < 0)
            YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "Failed to set media type to audin");
        else if (!startCapture())
            YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "Failed to start recording after format change");
    }
    sendValue(kFormatChange, newFormat);
    return 0;
}

void RDPAudinChannelCallback::stopCapture()
{
    if (!capturing_) return;
    capturing_ = false;
    YAudioIn* device = plugin_->device();
    if (!device) return;
    // Once stopped the device calls no handler, so they can go and the device or encoder with them.
    device->setState(YAudioIn::kStateStop);
    device->sampleCallback.removeTarget(this);
    device->failureCallback.removeTarget(this);
}

bool RDPAudinChannelCallback::startCapture()
{
    YAudioIn* device = plugin_->device();
    if (!device) return false;
    device->sampleCallback.addSynchronous(this, &RDPAudinChannelCallback::captured);
    device->failureCallback.addSynchronous(this, &RDPAudinChannelCallback::captureFailed);
    capturing_ = true;
    return device->setState(YAudioIn::kStateStart) >= 0;
}

void RDPAudinChannelCallback::captured(YAudioIn*, YMediaSample* sample)
{
    if (send({kDataIncoming}) != 0) {
        YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "epic fail");
        return;
    }
    YSmartPtr<YMediaSample> outgoing(sample);
    if (YAudioEncoder* encoder = plugin_->encoder()) {
        if (encoder->putSample(sample) < 0) return;
        outgoing = encoder->pullSample();
        if (!outgoing) return;
        YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "encoded sample %d", int(outgoing->length()));
    }
    // The block's one copy: behind the message's id.
    std::vector<uint8_t> message(1 + outgoing->length());
    message[0] = kData;
    if (outgoing->length()) std::memcpy(message.data() + 1, outgoing->bytes(), outgoing->length());
    send(message);
}

void RDPAudinChannelCallback::captureFailed(YAudioIn*, YResult code)
{
    YLog(kRDPAudinChannelCallbackTag, this, kYLogLevelDebug, "audioin failed %d", int(code));
}

uint32_t RDPAudinChannelCallback::sendValue(uint8_t id, uint32_t value)
{
    return send({id, uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
}

uint32_t RDPAudinChannelCallback::send(const std::vector<uint8_t>& message)
{
    if (!channel_) return 1;
    return channel_->Write(uint32_t(message.size()), message.data(), nullptr);
}
