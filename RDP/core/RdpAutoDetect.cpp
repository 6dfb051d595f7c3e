// Auto-detect requests: round-trip time answered at once, bandwidth measured between a start and
// a stop over the payload bytes in between, the server's network characteristics stored.

#include "RDP/core/RdpAutoDetect.h"

#include "RDP/core/RdpCore.h"
#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpSecurity.h"
#include "RDP/core/RdpShare.h"

#include "RizuDuvadudova/YTime.h"

namespace {

constexpr const char* kRdpAutoDetectTag = "rdp";

// Sends a response with the request's sequence number. Without results it is the bare 6-byte
// header; with them two 32-bit values follow, which is why those callers pass 14.
bool sendResponse(rdpCore* core, uint8_t headerLength, uint16_t sequence, uint16_t type, const rdpAutoDetect* results)
{
    wStream* s = rdp_message_pdu_stream_begin(core);
    if (!s) return false;
    ws_put_u8(s, headerLength);
    ws_put_u8(s, 1);
    ws_put_u16(s, sequence);
    ws_put_u16(s, type);
    if (results) {
        // Unsigned subtraction keeps the elapsed time right when the clock wraps: a start of
        // 0xFFFFFFF0 and a now of 0x10 give 32 ms.
        ws_put_u32(s, rdp_autodetect_now_ms() - results->startTime);
        ws_put_u32(s, results->byteCount);
    }
    return rdp_message_pdu_send(core, s, kSecAutodetectRsp);
}

// Adds the length the request announces to the running count. The header is 8 bytes here because
// the 2-byte length field counts as part of it.
bool payloadLength(wStream* s, uint8_t headerLength, uint32_t* byteCount)
{
    if (headerLength != 8 || !ws_has(s, 2)) return false;
    *byteCount += ws_get_u16(s);
    return true;
}

} // namespace

uint32_t rdp_autodetect_now_ms()
{
    // The cut to 32 bits wraps after about 49.7 days, so only differences between two readings
    // mean anything.
    return uint32_t(YMonotonicMicroseconds() / 1000);
}

int32_t rdp_autodetect_receive(rdpCore* core, wStream* s)
{
    if (!ws_has(s, 6)) return -1;
    const uint8_t headerLength = ws_get_u8(s);
    const uint8_t typeId = ws_get_u8(s);
    const uint16_t sequence = ws_get_u16(s);
    const uint16_t requestType = ws_get_u16(s);
    // Requests carry type 0; sendResponse writes 1 in the same place.
    if (typeId != 0) return -1;
    rdpAutoDetect& detect = core->autoDetect;
    switch (requestType) {
    case 0x0001:
    case 0x1001:
        if (headerLength != 6) return -1;
        return sendResponse(core, 6, sequence, 0x0000, nullptr) ? 0 : -1;
    case 0x0002: return payloadLength(s, headerLength, &detect.byteCount) ? 0 : -1;
    case 0x0014:
    case 0x0114:
    case 0x1014:
        if (headerLength != 6) return -1;
        // Each start resets clock and count together, so a later stop reports only what came after
        // it.
        detect.startTime = rdp_autodetect_now_ms();
        detect.byteCount = 0;
        if (requestType == 0x0014) detect.connectTimeMeasure = true;
        return 0;
    case 0x002B:
        // This stop carries payload of its own, which has to be counted before the answer is
        // built.
        if (!payloadLength(s, headerLength, &detect.byteCount)) return -1;
        return sendResponse(core, 14, sequence, 0x0003, &detect) ? 0 : -1;
    case 0x0429:
    case 0x0629:
        if (headerLength != 6) return -1;
        if (requestType == 0x0429) detect.connectTimeMeasure = false;
        return sendResponse(core, 14, sequence, 0x000B, &detect) ? 0 : -1;
    case 0x0840:
    case 0x0880:
        // 14 is the 6-byte header plus two 32-bit values. 0x0840 brings the base round trip,
        // 0x0880 the bandwidth, and both end with the average.
        if (headerLength != 14 || !ws_has(s, 8)) return -1;
        (requestType == 0x0840 ? detect.baseRtt : detect.bandwidth) = ws_get_u32(s);
        detect.averageRtt = ws_get_u32(s);
        return 0;
    case 0x08C0:
        if (headerLength != 18 || !ws_has(s, 12)) return -1;
        detect.baseRtt = ws_get_u32(s);
        detect.bandwidth = ws_get_u32(s);
        detect.averageRtt = ws_get_u32(s);
        return 0;
    default:
        rdp_log(kRdpAutoDetectTag, "unknown auto-detect request 0x%04X", unsigned(requestType));
        return -1;
    }
}

int32_t rdp_heartbeat_receive(rdpCore* core, wStream* s)
{
    if (!ws_has(s, 4)) return -1;
    // The first byte is skipped unread.
    ws_advance(s, 1);
    const uint8_t period = ws_get_u8(s);
    const uint8_t count1 = ws_get_u8(s);
    const uint8_t count2 = ws_get_u8(s);
    core->heartbeatDelegates.fire(period, count1, count2);
    return 0;
}
