#pragma once
// The two HTTPS channels of one gateway connection as the packets see them: the TLS objects of
// the out and in channel, the reader that responses and packets of each come through, the writer
// each channel's requests go out on, the out channel's bytes read ahead and not yet taken, and the
// chunk buffer every in-channel packet is written from (reused, so the data phase allocates
// nothing per write).

#include "RDP/core/RdpTls.h"

#include "ZoduDideruz/HTTPProto/YHTTPMessageInputStream.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOutputStream.h"

#include <cstdint>
#include <vector>

// Short reads of the data phase (headers, lengths, small packets) come out of one read of this
// many bytes; a read at least this long goes straight into the caller's buffer.
inline constexpr uint32_t kRdgReadAhead = 4096;

struct rdpRdgChannels {
    YSmartPtr<rdpTls> tlsIn;
    YSmartPtr<rdpTls> tlsOut;
    YSmartPtr<YHTTPMessageInputStream> outReader;
    YSmartPtr<YHTTPMessageInputStream> inReader;
    YSmartPtr<YOutputStream> outWriter;
    YSmartPtr<YOutputStream> inWriter;
    // Out-channel bytes read ahead and not yet taken: ahead[aheadStart, aheadEnd).
    uint8_t ahead[kRdgReadAhead] = {};
    uint32_t aheadStart = 0;
    uint32_t aheadEnd = 0;
    std::vector<uint8_t> chunk;
};

// Reads the out channel through the read-ahead bytes: a short read takes them (refilled with one
// read when there are none), a long one past them goes to the channel. The bytes read, 0 when none
// are there, -1 on failure or at the end.
int64_t rdg_channels_read_out(rdpRdgChannels* channels, uint8_t* buffer, uint64_t length);
// Whether bytes read ahead wait to be taken.
bool rdg_channels_have_ahead(const rdpRdgChannels* channels);
// Lays out the chunk around a packet of that length in the reused buffer; the packet goes at the
// pointer returned, and rdg_channels_write_chunk sends the whole on the in channel.
uint8_t* rdg_channels_begin_chunk(rdpRdgChannels* channels, uint32_t packetLength);
bool rdg_channels_write_chunk(rdpRdgChannels* channels);
