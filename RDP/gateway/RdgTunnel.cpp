// The data phase: RDP bytes in data packets each way, and the gateway's control packets (keep-alive,
// close channel, messages) handled between them. Reads never wait; a packet that arrives in
// pieces is taken up again where the last read stopped.

#include "RDP/update/RdpSettings.h"
#include "RDP/gateway/Rdg.h"

#include "RizuDuvadudova/YLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kRdgTunnelTag = "rdg";
// A handler's answer once the gateway closed the channel.
constexpr int64_t kRdgTunnelClosed = -2;

uint16_t tunnelU16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t tunnelU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putTunnelU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void putTunnelU32(uint8_t* p, uint32_t v)
{
    putTunnelU16(p, uint16_t(v));
    putTunnelU16(p + 2, uint16_t(v >> 16));
}

void putTunnelHeader(uint8_t* p, uint16_t type, uint32_t length)
{
    putTunnelU16(p, type);
    putTunnelU16(p + 2, 0);
    putTunnelU32(p + 4, length);
}

bool sendKeepAlive(rdpRdg* rdg)
{
    putTunnelHeader(rdg_channels_begin_chunk(&rdg->channels, kRdgHeaderLength), kRdgKeepAlive,
                    kRdgHeaderLength);
    return rdg_channels_write_chunk(&rdg->channels);
}

bool processClosePacket(rdpRdg* rdg)
{
    YLog(kRdgTunnelTag, nullptr, kYLogLevelDebug, "processClosePacket");
    wStream* payload = rdg->reader.controlPayload.get();
    if (payload && ws_length(payload) == 4) {
        rdg->closeStatus = tunnelU32(payload->data);
        if (rdg->closeStatus != 0) rdg_record_error(rdg, rdg->closeStatus);
    }
    uint8_t* p = rdg_channels_begin_chunk(&rdg->channels, 12);
    putTunnelHeader(p, kRdgCloseChannelResponse, 12);
    putTunnelU32(p + 8, 0);
    return rdg_channels_write_chunk(&rdg->channels);
}

// 0 to go on, -1 for a failed answer, kRdgTunnelClosed once the gateway closed the channel.
int64_t handleControlPacket(rdpRdg* rdg)
{
    switch (rdg->reader.packetType) {
    case kRdgServiceMessage:
        YLog(kRdgTunnelTag, nullptr, kYLogLevelInfo, "service message");
        return 0;
    case kRdgReauthMessage:
        YLog(kRdgTunnelTag, nullptr, kYLogLevelInfo, "reauth message");
        return 0;
    case kRdgKeepAlive:
        return sendKeepAlive(rdg) ? 0 : -1;
    case kRdgCloseChannel:
        if (!processClosePacket(rdg)) return -1;
        YLog(kRdgTunnelTag, nullptr, kYLogLevelDebug, "close channel request, closing");
        return kRdgTunnelClosed;
    default:
        YLog(kRdgTunnelTag, nullptr, kYLogLevelDebug, "Unknown Control Packet received: %X",
             rdg->reader.packetType);
        return 0;
    }
}

void toNextHeader(rdpRdgPacketReader* reader)
{
    reader->headerBytesRead = 0;
    reader->readState = kRdgReadHeader;
}

// A whole header: 1 to go on, or -1 for a control payload that cannot be held.
int64_t takeHeader(rdpRdg* rdg)
{
    rdpRdgPacketReader& r = rdg->reader;
    r.packetType = tunnelU16(r.header);
    r.packetReserved = tunnelU16(r.header + 2);
    r.packetLength = tunnelU32(r.header + 4);
    if (r.packetType == kRdgData) {
        r.lengthBytesRead = 0;
        r.readState = kRdgReadDataLength;
        return 1;
    }
    if (r.packetLength <= kRdgHeaderLength) {
        r.controlPayload = nullptr;
        const int64_t handled = handleControlPacket(rdg);
        toNextHeader(&r);
        return handled < 0 ? handled : 1;
    }
    // The payload is counted in 16 bits: a longer one is refused before anything is allocated.
    if (r.packetLength - kRdgHeaderLength > kRdgMaximumBody) {
        YLog(kRdgTunnelTag, nullptr, kYLogLevelDebug, "control packet of %u bytes refused", r.packetLength);
        return -1;
    }
    r.controlPayload = YMake<wStream>();
    if (!r.controlPayload->initWithCapacity(r.packetLength - kRdgHeaderLength)) return -1;
    r.remaining = uint16_t(r.packetLength - kRdgHeaderLength);
    r.readState = kRdgReadControlPayload;
    return 1;
}

// One step of the reader: the bytes delivered (0 or more) with *idle set when nothing was
// there, or a negative result.
int64_t readStep(rdpRdg* rdg, uint8_t* buffer, int64_t room, bool* idle)
{
    rdpRdgPacketReader& r = rdg->reader;
    int64_t got = 0;
    switch (r.readState) {
    case kRdgReadHeader:
        got = rdg_channels_read_out(&rdg->channels, r.header + r.headerBytesRead,
                                    kRdgHeaderLength - r.headerBytesRead);
        if (got <= 0) break;
        r.headerBytesRead += int32_t(got);
        if (r.headerBytesRead == int32_t(kRdgHeaderLength)) {
            const int64_t taken = takeHeader(rdg);
            if (taken < 0) return taken;
        }
        return 0;
    case kRdgReadDataLength:
        got = rdg_channels_read_out(&rdg->channels, r.dataLength + r.lengthBytesRead, 2 - r.lengthBytesRead);
        if (got <= 0) break;
        r.lengthBytesRead += int32_t(got);
        if (r.lengthBytesRead == 2) {
            r.remaining = tunnelU16(r.dataLength);
            if (r.remaining == 0)
                toNextHeader(&r);
            else
                r.readState = kRdgReadData;
        }
        return 0;
    case kRdgReadData:
        got = rdg_channels_read_out(&rdg->channels, buffer, uint64_t(std::min<int64_t>(r.remaining, room)));
        if (got <= 0) break;
        r.remaining = uint16_t(r.remaining - got);
        if (r.remaining == 0) toNextHeader(&r);
        return got;
    case kRdgReadControlPayload: {
        wStream* payload = r.controlPayload.get();
        got = rdg_channels_read_out(&rdg->channels, payload->cursor, r.remaining);
        if (got <= 0) break;
        ws_advance(payload, uint64_t(got));
        r.remaining = uint16_t(r.remaining - got);
        if (r.remaining > 0) return 0;
        const int64_t handled = handleControlPacket(rdg);
        toNextHeader(&r);
        return handled < 0 ? handled : 0;
    }
    default:
        return -1;
    }
    if (got < 0) return -1;
    *idle = true;
    return 0;
}

} // namespace

int64_t rdg_read_tunnel(rdpRdg* rdg, uint8_t* buffer, int64_t length)
{
    if (rdg->closing) return -1;
    int64_t delivered = 0;
    while (length - delivered > 0) {
        bool idle = false;
        const int64_t got = readStep(rdg, buffer + delivered, length - delivered, &idle);
        if (got < 0) {
            // A tunnel that failed or was closed stays so; the bytes delivered before still
            // reach the caller, and the next read ends.
            rdg->closing = true;
            return delivered > 0 ? delivered : -1;
        }
        delivered += got;
        if (idle) break;
    }
    return delivered;
}

int64_t rdg_write_tunnel(rdpRdg* rdg, const uint8_t* data, int64_t length)
{
    if (length < 0) return -1;
    int64_t sent = 0;
    while (sent < length) {
        const auto n = uint32_t(std::min<int64_t>(length - sent, kRdgMaximumData));
        uint8_t* p = rdg_channels_begin_chunk(&rdg->channels, n + 10);
        putTunnelHeader(p, kRdgData, n + 10);
        putTunnelU16(p + 8, uint16_t(n));
        std::memcpy(p + 10, data + sent, n);
        if (!rdg_channels_write_chunk(&rdg->channels)) return -1;
        sent += n;
    }
    return length;
}

YResult rdg_wait_tunnel(rdpRdg* rdg, double seconds)
{
    if (rdg->closing || rdg_channels_have_ahead(&rdg->channels) || !rdg->channels.outReader) return 0;
    const YResult result = rdg->channels.outReader->waitForBytes(seconds);
    return result == kYResultSocketEmpty || result == kYResultTimeout ? result : 0;
}

bool rdg_send_chunk(rdpRdg* rdg, const uint8_t* packet, uint32_t length)
{
    std::memcpy(rdg_channels_begin_chunk(&rdg->channels, length), packet, length);
    return rdg_channels_write_chunk(&rdg->channels);
}
