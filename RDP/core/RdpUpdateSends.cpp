// The client's Refresh Rect, Suppress Output and Frame Acknowledge PDUs, each sent only when the
// server agreed to it.

#include "RDP/core/RdpUpdateSends.h"

#include "RDP/core/RdpCapabilities.h"
#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpShare.h"
#include "RDP/update/RdpUpdate.h"

namespace {

// Writes 8 bytes; update_send_refresh_rect_pdu sizes its stream by that number, so the two must
// change together.
void putArea(wStream* s, const rdpRefreshArea& area)
{
    ws_put_u16(s, area.left);
    ws_put_u16(s, area.top);
    ws_put_u16(s, area.right);
    ws_put_u16(s, area.bottom);
}

} // namespace

bool update_send_refresh_rect_pdu(rdpCore* core, uint8_t count, const rdpRefreshArea* areas)
{
    // True here means nothing was sent because Refresh Rect is off, so callers can't take true as
    // proof that a PDU went out.
    if (!core->settings->refreshRectOn) return true;
    // Each area adds four 16-bit values to the base size: 3 areas reserve 24 extra bytes, the
    // maximum of 255 reserves 2040.
    wStream* s = rdp_data_pdu_stream_begin(core, kRdpSendStreamSize + 8u * count);
    if (!s) return false;
    ws_put_u8(s, count);
    // Padding that brings the one-byte count to 4 bytes before the first area.
    ws_put_zeros(s, 3);
    for (uint8_t i = 0; i < count; ++i)
        putArea(s, areas[i]);
    return rdp_data_pdu_send(core, s, kDataPduRefreshRect, core->mcs->userId);
}

bool update_send_suppress_output_pdu(rdpCore* core, uint8_t allow, const rdpRefreshArea* area)
{
    if (!core->settings->suppressOutputOn) return true;
    wStream* s = rdp_data_pdu_stream_begin(core);
    if (!s) return false;
    ws_put_u8(s, allow);
    ws_put_zeros(s, 3);
    // With allow at 0 the body ends after 4 bytes; otherwise a rectangle must follow, so a null
    // area is replaced by a default one.
    if (allow) putArea(s, area ? *area : rdpRefreshArea{});
    return rdp_data_pdu_send(core, s, kDataPduSuppressOutput, core->mcs->userId);
}

bool update_send_frame_ack_pdu(rdpCore* core, uint32_t frameId)
{
    // Unlike the other two sends, this one depends on the server having announced the capability
    // set.
    if (!core->settings->serverCapabilitySeen[kCapsetFrameAcknowledge]) return true;
    wStream* s = rdp_data_pdu_stream_begin(core);
    if (!s) return false;
    ws_put_u32(s, frameId);
    return rdp_data_pdu_send(core, s, kDataPduFrameAcknowledge, core->mcs->userId);
}

void update_install_client_sends(rdpCore* core)
{
    rdpUpdate* update = core->update;
    // The slots capture the core pointer itself and ignore their first argument, so core must stay
    // alive as long as they can be called.
    update->sendSlots.sendRefreshRect = [core](void*, uint8_t count, const rdpRefreshArea* areas) {
        return update_send_refresh_rect_pdu(core, count, areas);
    };
    update->sendSlots.sendSuppressOutput = [core](void*, uint8_t allow, const rdpRefreshArea* area) {
        return update_send_suppress_output_pdu(core, allow, area);
    };
    update->sendSlots.sendFrameAcknowledge = [core](void*, uint32_t frameId) { return update_send_frame_ack_pdu(core, frameId); };
}
