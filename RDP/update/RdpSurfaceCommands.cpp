// Surface commands: set and stream surface bits fired at their handlers, frame markers answered
// with a Frame Acknowledge when both sides agreed on them; each command can be recorded to a
// capture file, and a capture file replayed through the same reader.

#include "RDP/update/RdpUpdate.h"
#include "RDP/portability/WinLog.h"

#include "RDP/update/RdpSettings.h"
#include "RDP/encoding/Pcap.h"

#include <cstdio>

namespace {

constexpr uint16_t kCmdSetSurfaceBits = 1;
constexpr uint16_t kCmdFrameMarker = 4;
constexpr uint16_t kCmdStreamSurfaceBits = 6;
constexpr uint16_t kFrameAcknowledgeCapability = 30;
constexpr uint32_t kFrameEnd = 1;

// The bytes the command used, or -1.
int64_t surfaceBits(rdpUpdate* update, uint16_t type, wStream* s)
{
    if (!ws_has(s, 20)) return -1;
    rdpSurfaceBits& bits = update->last.surfaceBits;
    bits.cmdType = type;
    bits.destLeft = ws_get_u16(s);
    bits.destTop = ws_get_u16(s);
    bits.destRight = ws_get_u16(s);
    bits.destBottom = ws_get_u16(s);
    bits.bpp = ws_get_u8(s);
    ws_advance(s, 2);
    bits.codecID = ws_get_u8(s);
    bits.width = ws_get_u16(s);
    bits.height = ws_get_u16(s);
    bits.bitmapDataLength = ws_get_u32(s);
    if (!ws_has(s, bits.bitmapDataLength)) return -1;
    bits.bitmapData = s->cursor;
    update->onSurfaceBits.fire(update->context, bits);
    ws_advance(s, bits.bitmapDataLength);
    return 22 + int64_t(bits.bitmapDataLength);
}

bool frameAcknowledgeAgreed(const rdpUpdate* update)
{
    const rdpClientSettings* settings = update->settings;
    return settings && settings->serverCapabilitySeen[kFrameAcknowledgeCapability] && settings->unackedFrameLimit != 0;
}

int64_t frameMarker(rdpUpdate* update, wStream* s)
{
    if (!ws_has(s, 6)) return -1;
    update->last.frameMarker.frameAction = ws_get_u16(s);
    update->last.frameMarker.frameId = ws_get_u32(s);
    if (update->frameMarkerHandler) update->frameMarkerHandler(update->context, update->last.frameMarker);
    if (update->last.frameMarker.frameAction == kFrameEnd && frameAcknowledgeAgreed(update) &&
        update->sendSlots.sendFrameAcknowledge)
        update->sendSlots.sendFrameAcknowledge(update->context, update->last.frameMarker.frameId);
    return 8;
}

} // namespace

int32_t update_recv_surfcmds(rdpUpdate* update, uint32_t size, wStream* s)
{
    while (size > 2) {
        const uint8_t* start = s->cursor;
        if (!ws_has(s, 2)) return -1;
        const uint16_t type = ws_get_u16(s);
        int64_t used = -1;
        switch (type) {
        case kCmdSetSurfaceBits:
        case kCmdStreamSurfaceBits: used = surfaceBits(update, type, s); break;
        case kCmdFrameMarker: used = frameMarker(update, s); break;
        default:
            wpl_log("hrdp.update", kYLogLevelDebug, "Warning %s (%d): unknown cmdType 0x%X\n", "update_recv_surfcmds", 118, unsigned(type));
            return -1;
        }
        if (used < 0 || used > size) return -1;
        update_capture_record(&update->capture, start, uint32_t(used));
        size -= uint32_t(used);
    }
    return 0;
}

bool update_replay_capture(rdpUpdate* update, const char* path)
{
    rdp_pcap* capture = pcap_open(path, false);
    if (!capture) return false;
    update->capture.replaySurfaceCommands = true;
    YSmartPtr<wStream> s = YMake<wStream>();
    bool readable = s->initWithCapacity(1024);
    pcap_record record{};
    while (readable && update->capture.replaySurfaceCommands && pcap_has_next_record(capture)) {
        if (!pcap_get_next_record_header(capture, &record) || !s->reserveTotal(record.length)) break;
        ws_to_start(s.get());
        ws_set_length(s.get(), record.length);
        record.data = s->data;
        if (!pcap_get_next_record_content(capture, &record)) break;
        update->onPaintBegin.fire();
        update_recv_surfcmds(update, record.length, s.get());
        update->onPaintEnd.fire();
    }
    update->capture.replaySurfaceCommands = false;
    pcap_close(capture);
    return true;
}
