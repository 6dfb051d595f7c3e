/*
 * Links one open graphics channel to the plugin that owns the longer-lived state. Received bytes
 * pass through the plugin's zgfx context and then through the inherited PDU reader, which works on
 * the plugin's client context and reports confirmed capabilities and frame boundaries through the
 * private overrides. Replies go straight out through the channel pointer, which is usable only
 * until OnClose.
 */
#include "RDP/channels/RDPGFXChannelCallback.h"

#include "RDP/channels/HVWTSVirtualChannel.h"
#include "RDP/channels/RDPGFXPduWriter.h"
#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/codec/Zgfx.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdlib>

namespace {

constexpr const char* kRDPGFXChannelCallbackTag = "RDPGFX.Main";

} // namespace

const YClassName RDPGFXChannelCallback::kClassName = "RDPGFXChannelCallback";

RDPGFXChannelCallback::RDPGFXChannelCallback(RDPGFXPlugin* plugin, HVWTSVirtualChannel* channel)
    : plugin_(plugin), channel_(channel)
{
}

RDPGFXChannelCallback::~RDPGFXChannelCallback()
{
    YLog(kRDPGFXChannelCallbackTag, nullptr, kYLogLevelDebug, "~RDPGFXChannelCallback");
}

void* RDPGFXChannelCallback::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == HVWTSVirtualChannelCallback::kClassName)
        return const_cast<HVWTSVirtualChannelCallback*>(static_cast<const HVWTSVirtualChannelCallback*>(this));
    return YObject::cast(name);
}

uint32_t RDPGFXChannelCallback::OnOpen()
{
    wStream s;
    // A failed build of the advertisement is reported as out of memory, and nothing is written.
    if (!channel_ || !RDPGFXPduWriter::capsAdvertise(plugin_->settings(), &s)) return kRDPGFXNoMemory;
    return channel_->Write(uint32_t(s.used), s.data, nullptr);
}

uint32_t RDPGFXChannelCallback::OnDataReceived(uint32_t size, const uint8_t* bytes)
{
    unsigned char* message = nullptr;
    unsigned int length = 0;
    // The zgfx context keeps history between messages, so each message must be decompressed once
    // and in arrival order.
    if (!plugin_->zgfx() || zgfx_decompress(plugin_->zgfx(), bytes, size, &message, &length, 0) < 0) {
        YLog(kRDPGFXChannelCallbackTag, nullptr, kYLogLevelDebug, "fail %d",
             int(kRDPGFXInternalError));
        return kRDPGFXInternalError;
    }
    // The decompressed buffer is freed right after this call, so whatever must outlive it has to
    // be copied while reading.
    const uint32_t error = readMessage(message, length, plugin_->clientContext());
    std::free(message);
    return error;
}

uint32_t RDPGFXChannelCallback::OnClose()
{
    channel_ = nullptr;
    return plugin_->channelClosed();
}

uint32_t RDPGFXChannelCallback::capsConfirmed(uint32_t version, uint32_t flags)
{
    confirmed_ = true;
    confirmedVersion_ = version;
    confirmedFlags_ = flags;
    return 0;
}

void RDPGFXChannelCallback::frameStarted(uint32_t)
{
    plugin_->frameStarted();
}

uint32_t RDPGFXChannelCallback::frameEnded(uint32_t frameId)
{
    // The plugin counts the frame even when the channel has closed; only the acknowledgement is
    // then dropped, with 0 returned.
    const uint32_t total = plugin_->frameDecoded();
    wStream s;
    if (!RDPGFXPduWriter::frameAcknowledge(frameId, total, &s)) return kRDPGFXNoMemory;
    return channel_ ? channel_->Write(uint32_t(s.used), s.data, nullptr) : 0;
}
