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
// "FFFFFFFF" CR LF in front of a packet and CR LF behind it.
constexpr size_t kRdgChunkFraming = 12;
// A handler's answer once the gateway closed the channel.
constexpr int64_t kRdgTunnelClosed = -2;

// One read of the out channel itself: the bytes read, 0 when none are there, -1 on failure or at
// the end.
int64_t readOutChannelStream(rdpRdg* rdg, uint8_t* buffer, uint64_t length)
{
    if (!rdg->outReader) return -1;
    uint64_t got = 0;
    const YResult result = rdg->outReader->read(buffer, length, &got);
    if (result == 0) return int64_t(std::min(got, length));
    if (result == kYResultSocketEmpty) return 0;
    if (result == kYResultEOF && got > 0) return int64_t(std::min(got, length));
    return -1;
}

// The same through the read-ahead bytes: a short read takes them (refilled with one read when
// there are none), a long one past them goes to the channel.
int64_t readOutChannel(rdpRdg* rdg, uint8_t* buffer, uint64_t length)
{
    if (rdg->aheadStart == rdg->aheadEnd) {
        if (length >= kRdgReadAhead) return readOutChannelStream(rdg, buffer, length);
        const int64_t got = readOutChannelStream(rdg, rdg->ahead, kRdgReadAhead);
        if (got <= 0) return got;
        rdg->aheadStart = 0;
        rdg->aheadEnd = uint32_t(got);
    }
    const uint32_t taken = uint32_t(std::min<uint64_t>(length, rdg->aheadEnd - rdg->aheadStart));
    std::memcpy(buffer, rdg->ahead + rdg->aheadStart, taken);
    rdg->aheadStart += taken;
    return taken;
}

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

// Lays out the chunk around a packet of that length in the reused buffer; the packet goes at the
// pointer returned, and writeChunk sends the whole.
uint8_t* beginChunk(rdpRdg* rdg, uint32_t packetLength)
{
    rdg->chunk.resize(packetLength + kRdgChunkFraming);
    char size[16];
    const int digits = std::snprintf(size, sizeof size, "%X\r\n", packetLength);
    std::memcpy(rdg->chunk.data(), size, size_t(digits));
    uint8_t* packet = rdg->chunk.data() + digits;
    packet[packetLength] = '\r';
    packet[packetLength + 1] = '\n';
    rdg->chunk.resize(size_t(digits) + packetLength + 2);
    return packet;
}

bool writeChunk(rdpRdg* rdg)
{
    return rdg->inWriter && rdg->inWriter->write(rdg->chunk.data(), rdg->chunk.size()) == 0;
}

void putTunnelHeader(uint8_t* p, uint16_t type, uint32_t length)
{
    putTunnelU16(p, type);
    putTunnelU16(p + 2, 0);
    putTunnelU32(p + 4, length);
}

bool sendKeepAlive(rdpRdg* rdg)
{
    putTunnelHeader(beginChunk(rdg, kRdgHeaderLength), kRdgKeepAlive, kRdgHeaderLength);
    return writeChunk(rdg);
}

bool processClosePacket(rdpRdg* rdg)
{
    YLog(kRdgTunnelTag, nullptr, kYLogLevelDebug, "processClosePacket");
    wStream* payload = rdg->controlPayload.get();
    if (payload && ws_length(payload) == 4) {
        rdg->closeStatus = tunnelU32(payload->data);
        if (rdg->closeStatus != 0) rdg_record_error(rdg, rdg->closeStatus);
    }
    uint8_t* p = beginChunk(rdg, 12);
    putTunnelHeader(p, kRdgCloseChannelResponse, 12);
    putTunnelU32(p + 8, 0);
    return writeChunk(rdg);
}

// 0 to go on, -1 for a failed answer, kRdgTunnelClosed once the gateway closed the channel.
int64_t handleControlPacket(rdpRdg* rdg)
{
    switch (rdg->packetType) {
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
        YLog(kRdgTunnelTag, nullptr, kYLogLevelDebug, "Unknown Control Packet received: %X", rdg->packetType);
        return 0;
    }
}

void toNextHeader(rdpRdg* rdg)
{
    rdg->headerBytesRead = 0;
    rdg->readState = kRdgReadHeader;
}

// A whole header: 1 to go on, or -1 for a control payload that cannot be held.
int64_t takeHeader(rdpRdg* rdg)
{
    rdg->packetType = tunnelU16(rdg->header);
    rdg->packetReserved = tunnelU16(rdg->header + 2);
    rdg->packetLength = tunnelU32(rdg->header + 4);
    if (rdg->packetType == kRdgData) {
        rdg->lengthBytesRead = 0;
        rdg->readState = kRdgReadDataLength;
        return 1;
    }
    if (rdg->packetLength <= kRdgHeaderLength) {
        rdg->controlPayload = nullptr;
        const int64_t handled = handleControlPacket(rdg);
        toNextHeader(rdg);
        return handled < 0 ? handled : 1;
    }
    // The payload is counted in 16 bits: a longer one is refused before anything is allocated.
    if (rdg->packetLength - kRdgHeaderLength > kRdgMaximumBody) {
        YLog(kRdgTunnelTag, nullptr, kYLogLevelDebug, "control packet of %u bytes refused", rdg->packetLength);
        return -1;
    }
    rdg->controlPayload = YMake<wStream>();
    if (!rdg->controlPayload->initWithCapacity(rdg->packetLength - kRdgHeaderLength)) return -1;
    rdg->remaining = uint16_t(rdg->packetLength - kRdgHeaderLength);
    rdg->readState = kRdgReadControlPayload;
    return 1;
}

// One step of the reader: the bytes delivered (0 or more) with *idle set when nothing was
// there, or a negative result.
int64_t readStep(rdpRdg* rdg, uint8_t* buffer, int64_t room, bool* idle)
{
    int64_t got = 0;
    switch (rdg->readState) {
    case kRdgReadHeader:
        got = readOutChannel(rdg, rdg->header + rdg->headerBytesRead, kRdgHeaderLength - rdg->headerBytesRead);
        if (got <= 0) break;
        rdg->headerBytesRead += int32_t(got);
        if (rdg->headerBytesRead == int32_t(kRdgHeaderLength)) {
            const int64_t taken = takeHeader(rdg);
            if (taken < 0) return taken;
        }
        return 0;
    case kRdgReadDataLength:
        got = readOutChannel(rdg, rdg->dataLength + rdg->lengthBytesRead, 2 - rdg->lengthBytesRead);
        if (got <= 0) break;
        rdg->lengthBytesRead += int32_t(got);
        if (rdg->lengthBytesRead == 2) {
            rdg->remaining = tunnelU16(rdg->dataLength);
            if (rdg->remaining == 0) toNextHeader(rdg);
            else rdg->readState = kRdgReadData;
        }
        return 0;
    case kRdgReadData:
        got = readOutChannel(rdg, buffer, uint64_t(std::min<int64_t>(rdg->remaining, room)));
        if (got <= 0) break;
        rdg->remaining = uint16_t(rdg->remaining - got);
        if (rdg->remaining == 0) toNextHeader(rdg);
        return got;
    case kRdgReadControlPayload: {
        wStream* payload = rdg->controlPayload.get();
        got = readOutChannel(rdg, payload->cursor, rdg->remaining);
        if (got <= 0) break;
        ws_advance(payload, uint64_t(got));
        rdg->remaining = uint16_t(rdg->remaining - got);
        if (rdg->remaining > 0) return 0;
        const int64_t handled = handleControlPacket(rdg);
        toNextHeader(rdg);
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
        uint8_t* p = beginChunk(rdg, n + 10);
        putTunnelHeader(p, kRdgData, n + 10);
        putTunnelU16(p + 8, uint16_t(n));
        std::memcpy(p + 10, data + sent, n);
        if (!writeChunk(rdg)) return -1;
        sent += n;
    }
    return length;
}

YResult rdg_wait_tunnel(rdpRdg* rdg, double seconds)
{
    if (rdg->closing || rdg->aheadStart != rdg->aheadEnd || !rdg->outReader) return 0;
    const YResult result = rdg->outReader->waitForBytes(seconds);
    return result == kYResultSocketEmpty || result == kYResultTimeout ? result : 0;
}

bool rdg_send_chunk(rdpRdg* rdg, const uint8_t* packet, uint32_t length)
{
    std::memcpy(beginChunk(rdg, length), packet, length);
    return writeChunk(rdg);
}
