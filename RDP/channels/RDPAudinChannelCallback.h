#pragma once
// The open "AUDIO_INPUT" channel: the server's version, formats, open and format-change messages,
// and the capture device's blocks sent back as data messages. Indexes in the server's open and
// format-change messages count in the formats agreed from its last formats message.
//
// Every read is checked against the message's bytes: a message too short for its fields, a count
// or length past the message, an index outside the agreed formats and an unknown message answer
// 1 and change nothing.

#include "RDP/channels/HVWTSVirtualChannelCallback.h"
#include "RDP/channels/RDPAudioFormat.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <vector>

class HVWTSVirtualChannel;
class HVWTSVirtualChannelManager;
class RDPAudinPlugin;
class YAudioIn;
class YMediaSample;

class RDPAudinChannelCallback : public YObject, public HVWTSVirtualChannelCallback {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    enum MessageId : uint8_t {
        kVersion = 0x01,
        kFormats = 0x02,
        kOpen = 0x03,
        kOpenReply = 0x04,
        kDataIncoming = 0x05,
        kData = 0x06,
        kFormatChange = 0x07,
    };
    static constexpr uint32_t kMaximumFormats = 1000;
    static constexpr uint32_t kOpenFailed = 0x80004005;

    RDPAudinChannelCallback(RDPAudinPlugin* plugin, HVWTSVirtualChannelManager* manager, HVWTSVirtualChannel* channel);
    ~RDPAudinChannelCallback() override;
    void* cast(YClassName name) const override;

    uint32_t OnDataReceived(uint32_t size, const uint8_t* bytes) override;
    uint32_t OnOpen() override { return 0; }
    uint32_t OnClose() override;

    const std::vector<RDPAudioFormat>& agreedFormats() const { return formats_; }

    // The capture device's handlers (its own thread).
    void captured(YAudioIn* device, YMediaSample* sample);
    void captureFailed(YAudioIn* device, YResult code);

private:
    uint32_t onVersion(const uint8_t* bytes, uint32_t size);
    uint32_t onFormats(const uint8_t* bytes, uint32_t size);
    uint32_t onOpen(const uint8_t* bytes, uint32_t size);
    uint32_t onFormatChange(const uint8_t* bytes, uint32_t size);
    // The 32-bit value behind the message's id; false (logged) when the message is too short.
    bool readValue(const uint8_t* bytes, uint32_t size, const char* what, uint32_t* value) const;
    // Whether an open's or format change's index is agreed; logged when not.
    bool validIndex(uint32_t index) const;
    // Sets the device to the format, directly or through the first encoders that fit; true when
    // the device took it.
    bool configureDevice(YAudioIn* device, uint32_t index);
    // Stops the plugin's device and takes this channel's handlers off it; and the reverse.
    void stopCapture();
    bool startCapture();
    uint32_t sendValue(uint8_t id, uint32_t value);
    uint32_t send(const std::vector<uint8_t>& message);

    RDPAudinPlugin* plugin_; // the plugin outlives its channels
    HVWTSVirtualChannelManager* manager_;
    HVWTSVirtualChannel* channel_; // valid until OnClose
    std::vector<RDPAudioFormat> formats_;
    bool capturing_ = false;
};
