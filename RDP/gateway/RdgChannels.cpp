/*
 * Buffers short reads of the out channel and frames packets as HTTP chunks for the in channel. A
 * read is served from `ahead` while that holds bytes and otherwise makes one read of the channel.
 * Sending takes two calls around the shared `chunk` buffer: rdg_channels_begin_chunk lays out the
 * frame, the caller fills in the packet, and rdg_channels_write_chunk sends it.
 */
#include "RDP/gateway/RdgChannels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// "FFFFFFFF" CR LF in front of a packet and CR LF behind it.
constexpr size_t kRdgChunkFraming = 12;

// One read of the out channel itself: the bytes read, 0 when none are there, -1 on failure or at
// the end.
int64_t readOutChannelStream(rdpRdgChannels* channels, uint8_t* buffer, uint64_t length)
{
    if (!channels->outReader) return -1;
    uint64_t got = 0;
    const YResult result = channels->outReader->read(buffer, length, &got);
    if (result == 0) return int64_t(std::min(got, length));
    if (result == kYResultSocketEmpty) return 0;
    // Bytes that arrive together with the end are still delivered.
    if (result == kYResultEOF && got > 0) return int64_t(std::min(got, length));
    return -1;
}

} // namespace

int64_t rdg_channels_read_out(rdpRdgChannels* channels, uint8_t* buffer, uint64_t length)
{
    if (channels->aheadStart == channels->aheadEnd) {
        if (length >= kRdgReadAhead) return readOutChannelStream(channels, buffer, length);
        const int64_t got = readOutChannelStream(channels, channels->ahead, kRdgReadAhead);
        if (got <= 0) return got;
        channels->aheadStart = 0;
        channels->aheadEnd = uint32_t(got);
    }
    // May be less than asked: with 4 bytes ahead, a read of 100 returns 4.
    const uint32_t taken = uint32_t(std::min<uint64_t>(length, channels->aheadEnd - channels->aheadStart));
    std::memcpy(buffer, channels->ahead + channels->aheadStart, taken);
    channels->aheadStart += taken;
    return taken;
}

bool rdg_channels_have_ahead(const rdpRdgChannels* channels)
{
    return channels->aheadStart != channels->aheadEnd;
}

uint8_t* rdg_channels_begin_chunk(rdpRdgChannels* channels, uint32_t packetLength)
{
    // Sized for the longest size line, then cut to fit. Shrinking a vector does not move its data,
    // so `packet` stays valid. A length of 10 gives "A\r\n", 3 + 10 + 2 = 15 bytes.
    channels->chunk.resize(packetLength + kRdgChunkFraming);
    char size[16];
    const int digits = std::snprintf(size, sizeof size, "%X\r\n", packetLength);
    std::memcpy(channels->chunk.data(), size, size_t(digits));
    uint8_t* packet = channels->chunk.data() + digits;
    packet[packetLength] = '\r';
    packet[packetLength + 1] = '\n';
    channels->chunk.resize(size_t(digits) + packetLength + 2);
    return packet;
}

bool rdg_channels_write_chunk(rdpRdgChannels* channels)
{
    return channels->inWriter &&
           channels->inWriter->write(channels->chunk.data(), channels->chunk.size()) == 0;
}
