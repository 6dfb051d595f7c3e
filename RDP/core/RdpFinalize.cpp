// The finalization PDUs of both directions and the Deactivate All that starts a reactivation.

#include "RDP/core/RdpFinalize.h"

#include "RDP/core/RdpCore.h"
#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpShare.h"

namespace {

// Finalization sends five PDUs in a fixed order, each written to a fresh stream and passed to
// sendData. The readers note the server's answers as bits in core->finalizeFlags, and a Deactivate
// All clears those bits and returns the core to capability exchange.
constexpr const char* kRdpFinalizeTag = "rdp";

// Reads core->mcs->userId, so the MCS user must be known before anything is sent.
bool sendData(rdpCore* core, wStream* s, uint8_t type)
{
    return rdp_data_pdu_send(core, s, type, core->mcs->userId);
}

} // namespace

bool rdp_put_synchronize(rdpCore* core)
{
    wStream* s = rdp_data_pdu_stream_begin(core);
    if (!s) return false;
    ws_put_u16(s, 1);
    ws_put_u16(s, uint16_t(core->settings->lastPduSource));
    return sendData(core, s, kDataPduSynchronize);
}

bool rdp_put_control(rdpCore* core, uint16_t action)
{
    wStream* s = rdp_data_pdu_stream_begin(core);
    if (!s) return false;
    ws_put_u16(s, action);
    ws_put_u16(s, 0);
    ws_put_u32(s, 0);
    return sendData(core, s, kDataPduControl);
}

// The body is 24 bytes (20 + 1 + 1 + 2) with no key entries after it.
bool rdp_put_persistent_key_list(rdpCore* core)
{
    wStream* s = rdp_data_pdu_stream_begin(core);
    if (!s) return false;
    ws_put_zeros(s, 20);
    ws_put_u8(s, 3);
    ws_put_u8(s, 0);
    ws_put_u16(s, 0);
    return sendData(core, s, kDataPduPersistentKeyList);
}

bool rdp_put_font_list(rdpCore* core, uint16_t listFlags)
{
    wStream* s = rdp_data_pdu_stream_begin(core);
    if (!s) return false;
    ws_put_u16(s, 0);
    ws_put_u16(s, 0);
    ws_put_u16(s, listFlags);
    ws_put_u16(s, 50);
    return sendData(core, s, kDataPduFontList);
}

// The && chain keeps the order and stops at the first failed send; PDUs already sent are not taken
// back.
bool rdp_step_finalize(rdpCore* core)
{
    return rdp_put_synchronize(core) && rdp_put_control(core, kControlCooperate) &&
           rdp_put_control(core, kControlRequest) && rdp_put_persistent_key_list(core) &&
           rdp_put_font_list(core, 3);
}

bool rdp_get_synchronize(rdpCore* core, wStream* s)
{
    core->finalizeFlags |= kFinalizeSynchronize;
    // On the server side the body is left unread.
    if (core->settings->isServer) return true;
    if (!ws_has(s, 4)) return false;
    if (ws_get_u16(s) != 1) return false;
    ws_advance(s, 2);
    return true;
}

bool rdp_get_control(rdpCore* core, wStream* s)
{
    if (!ws_has(s, 8)) return false;
    // Peeked, not read, so the advance by 8 below covers the action too. Other actions are
    // consumed without setting a flag.
    const uint16_t action = ws_peek_u16(s);
    if (action == kControlGranted) core->finalizeFlags |= kFinalizeGranted;
    if (action == kControlCooperate) core->finalizeFlags |= kFinalizeCooperate;
    ws_advance(s, 8);
    return true;
}

bool rdp_get_font_map(rdpCore* core, wStream* s)
{
    core->finalizeFlags |= kFinalizeFontMap;
    // A body shorter than 8 bytes is tolerated and left in the stream.
    if (!core->settings->isServer && ws_has(s, 8)) ws_advance(s, 8);
    return true;
}

bool rdp_get_deactivate_all(rdpCore* core, wStream* s)
{
    // Without four bytes the previous share id stays.
    if (ws_has(s, 4)) core->settings->shareIdentifier = ws_get_u32(s);
    // The length field takes two bytes, hence more than 1. A descriptor longer than the rest is
    // not skipped, and the PDU still counts.
    if (ws_remaining(s) > 1) {
        const uint16_t descriptorLength = ws_get_u16(s);
        if (ws_has(s, descriptorLength)) ws_advance(s, descriptorLength);
    }
    rdp_log(kRdpFinalizeTag, "deactivate all, share id 0x%08X", core->settings->shareIdentifier);
    // Cleared so that answers from the previous activation do not count towards the next one.
    core->finalizeFlags = 0;
    rdp_enter_state(core, kRdpStateCapabilityExchange);
    return true;
}
