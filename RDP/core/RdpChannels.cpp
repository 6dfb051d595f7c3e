// Static virtual channel PDUs in both directions.

#include "RDP/core/RdpChannels.h"

#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpShare.h"

#include <algorithm>

namespace {

constexpr const char* kRdpChannelsTag = "channel";
constexpr uint32_t kChannelHeaderLength = 8;

const rdpChannelEntry* staticChannel(const rdpClientSettings* settings, uint16_t channelId)
{
    for (uint32_t i = 0; i < settings->staticChannelCount; ++i)
        if (settings->staticChannels[i].channelId == channelId) return &settings->staticChannels[i];
    return nullptr;
}

} // namespace

bool hrdp_channel_send(rdpCore* core, uint16_t channelId, const uint8_t* data, int64_t length)
{
    const rdpChannelEntry* channel = staticChannel(core->settings, channelId);
    if (!channel) {
        rdp_log(kRdpChannelsTag, "hrdp_channel_send: unknown channel_id %d", int(channelId));
        return false;
    }
    if (length <= 0) return true;
    const uint32_t chunkSize = core->settings->channelChunkSize ? core->settings->channelChunkSize : 1600;
    int64_t left = length;
    uint32_t flags = kChannelFlagFirst;
    while (left > 0) {
        const uint32_t chunk = uint32_t(std::min<int64_t>(left, chunkSize));
        if (left <= chunkSize) flags |= kChannelFlagLast;
        if (channel->options & kChannelOptionShowProtocol) flags |= kChannelFlagShowProtocol;
        wStream* s = rdp_pdu_stream_begin(core, kRdpMcsHeaderRoom + 16 + kChannelHeaderLength + chunk);
        if (!s) return false;
        ws_put_u32(s, uint32_t(length));
        ws_put_u32(s, flags);
        ws_put_bytes(s, data, chunk);
        rdp_channel_pdu_send(core, s, channelId);
        data += chunk;
        left -= chunk;
        flags = 0;
    }
    return true;
}

bool rdp_channel_receive(rdpInstance* instance, wStream* s, uint16_t channelId)
{
    if (!ws_has(s, kChannelHeaderLength)) {
        rdp_log(kRdpChannelsTag, "channel %u PDU shorter than its header", unsigned(channelId));
        return false;
    }
    const uint32_t total = ws_get_u32(s);
    const uint32_t flags = ws_get_u32(s);
    if (instance && instance->ops)
        instance->ops->deliverChannelData(channelId, s->cursor, ws_remaining(s), flags, total);
    ws_advance(s, ws_remaining(s));
    return true;
}
