/*
 * Builds client PDUs for the graphics channel in a caller's stream. Both methods work out the
 * total length first, rewind the stream, reserve that many bytes, then write a shared header and
 * the body before closing the PDU. A failed reservation returns before any field is written.
 */
#include "RDP/channels/RDPGFXPduWriter.h"

#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YLog.h"

#include <vector>

namespace {

constexpr const char* kRDPGFXPduWriterTag = "RDPGFX.Main";
constexpr uint16_t kRDPGFXPduWriterCapsAdvertise = 0x0012;
constexpr uint16_t kRDPGFXPduWriterFrameAcknowledge = 0x000D;

struct RDPGFXPduWriterCapsSet {
    uint32_t version;
    uint32_t flags;
};

// The length counts these eight header bytes too, so an acknowledgement with three 4-byte fields
// passes 20.
void rdpgfxPduWriterHeader(wStream* s, uint16_t cmdId, uint32_t length)
{
    ws_put_u16(s, cmdId);
    ws_put_u16(s, 0);
    ws_put_u32(s, length);
}

} // namespace

bool RDPGFXPduWriter::capsAdvertise(const RDPGFXSettings& settings, wStream* s)
{
    std::vector<RDPGFXPduWriterCapsSet> sets;
    uint32_t flags8 = 0;
    if (settings.thinClient) {
        YLog(kRDPGFXPduWriterTag, nullptr, kYLogLevelDebug, "thin client");
        flags8 |= 0x1;
    }
    if (settings.smallCache) {
        YLog(kRDPGFXPduWriterTag, nullptr, kYLogLevelDebug, "small cache client");
        flags8 |= 0x2;
    }
    sets.push_back({kVersion8, flags8});
    sets.push_back({kVersion81, flags8});
    // The sets from version 10 up leave out the thin client bit, and 0x20 is inverted: it is set
    // when H.264 is not allowed. A small cache without H.264 gives 0x22.
    const uint32_t flags10 = (settings.smallCache ? 0x2u : 0u) | (settings.h264Allowed ? 0u : 0x20u);
    if (settings.version10) {
        YLog(kRDPGFXPduWriterTag, nullptr, kYLogLevelDebug, "avc444");
        sets.push_back({kVersion10, flags10});
        YLog(kRDPGFXPduWriterTag, nullptr, kYLogLevelDebug, "avc444, 10.2");
        sets.push_back({kVersion102, flags10});
    }
    if (settings.version103) {
        YLog(kRDPGFXPduWriterTag, nullptr, kYLogLevelDebug, "avc444, 10.3");
        sets.push_back({kVersion103, flags10});
    }
    // Ten bytes are the header and the 16-bit count; each set adds three 4-byte fields. Two sets
    // give 34, five give 70.
    const uint32_t length = uint32_t(10 + 12 * sets.size());
    ws_to_start(s);
    if (!s->ensureRemainingCapacity(length)) return false;
    rdpgfxPduWriterHeader(s, kRDPGFXPduWriterCapsAdvertise, length);
    ws_put_u16(s, uint16_t(sets.size()));
    for (const RDPGFXPduWriterCapsSet& set : sets) {
        ws_put_u32(s, set.version);
        // Byte size of the flags field that follows.
        ws_put_u32(s, 4);
        ws_put_u32(s, set.flags);
    }
    ws_close_pdu(s);
    return true;
}

bool RDPGFXPduWriter::frameAcknowledge(uint32_t frameId, uint32_t totalFramesDecoded, wStream* s)
{
    ws_to_start(s);
    if (!s->ensureRemainingCapacity(20)) return false;
    rdpgfxPduWriterHeader(s, kRDPGFXPduWriterFrameAcknowledge, 20);
    ws_put_u32(s, 0); // queueDepth
    ws_put_u32(s, frameId);
    ws_put_u32(s, totalFramesDecoded);
    ws_close_pdu(s);
    return true;
}
