// The receive half of the share layer: a server PDU taken apart, opened and dispatched.

#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpChannels.h"
#include "RDP/core/RdpErrorInfo.h"
#include "RDP/core/RdpFinalize.h"
#include "RDP/core/RdpInfo.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/core/RdpRedirection.h"
#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpLogonRefusal.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpSecurity.h"
#include "RDP/core/RdpShare.h"
#include "RDP/codec/BulkDecompression.h"
#include "RDP/encoding/Per.h"
#include "RDP/update/RdpFastPath.h"
#include "RDP/update/RdpUpdate.h"
#include "RizuDuvadudova/YTime.h"

#include <cstring>

namespace {

constexpr const char* kRdpShareReceiveTag = "rdp";

bool takeSetErrorInfo(rdpCore* core, wStream* s)
{
    if (!ws_has(s, 4)) return false;
    const uint32_t errorInfo = ws_get_u32(s);
    core->result.lastResult = rdp_map_error_code(errorInfo);
    if (errorInfo != 0) {
        const char* name = rdp_error_info_name(errorInfo);
        core->result.lastResultText = name ? YString::stringWithUTF8String(name) : YSmartPtr<YString>();
        rdp_log(kRdpShareReceiveTag, "Error %s", name ? name : "(unknown)");
    }
    return true;
}

bool takeArcStatus(wStream* s)
{
    if (!ws_has(s, 4)) return false;
    rdp_log(kRdpShareReceiveTag, "AutoReconnectStatus: 0x%04X", ws_get_u32(s));
    return true;
}

bool takeMonitorLayout(wStream* s)
{
    if (!ws_has(s, 4)) return false;
    const uint64_t count = ws_get_u32(s);
    if (ws_remaining(s) < count * 20) return false;
    ws_advance(s, count * 20);
    return true;
}

bool skip(wStream* s, uint64_t n)
{
    if (!ws_has(s, n)) return false;
    ws_advance(s, n);
    return true;
}

// The body of a data PDU by its type; types read elsewhere or unknown pass unread.
bool dispatchDataPdu(rdpCore* core, uint8_t type, wStream* body)
{
    switch (type) {
    case kDataPduSaveSessionInfo: return info_take_save_session(core, body);
    case kDataPduSynchronize: return rdp_get_synchronize(core, body);
    case kDataPduControl: return rdp_get_control(core, body);
    case kDataPduFontMap: return rdp_get_font_map(core, body);
    case kDataPduUpdate: return update_process_update_pdu(core->update, body);
    case kDataPduPointer: return update_process_pointer_pdu(core->update, body);
    case kDataPduPlaySound: return update_process_play_sound_pdu(core->update, body);
    case kDataPduSetKeyboardIndicators:
        if (ws_has(body, 4)) {
            ws_advance(body, 2);
            core->update->onKeyboardIndicators.fire(ws_get_u16(body));
            return true;
        }
        rdp_log(kRdpShareReceiveTag, "DATA_PDU_TYPE_SET_KEYBOARD_INDICATORS - rdp_recv_server_set_keyboard_indicators_pdu() failed");
        return false;
    case kDataPduSetKeyboardImeStatus:
        if (skip(body, 10)) return true;
        rdp_log(kRdpShareReceiveTag, "DATA_PDU_TYPE_SET_KEYBOARD_IME_STATUS - rdp_recv_server_set_keyboard_ime_status_pdu() failed");
        return false;
    case kDataPduSetErrorInfo: return takeSetErrorInfo(core, body);
    case kDataPduArcStatus:
        if (takeArcStatus(body)) return true;
        rdp_log(kRdpShareReceiveTag, "DATA_PDU_TYPE_ARC_STATUS - rdp_recv_server_auto_reconnect_status_pdu() failed");
        return false;
    case kDataPduStatusInfo:
        if (skip(body, 4)) return true;
        rdp_log(kRdpShareReceiveTag, "DATA_PDU_TYPE_STATUS_INFO - rdp_recv_server_status_info_pdu() failed");
        return false;
    case kDataPduMonitorLayout:
        if (takeMonitorLayout(body)) return true;
        rdp_log(kRdpShareReceiveTag, "DATA_PDU_TYPE_MONITOR_LAYOUT - rdp_recv_monitor_layout_pdu() failed");
        return false;
    default: return true;
    }
}

// The last error of a PDU that fails its check, unless the server gave one.
bool refuse(rdpCore* core, const char* what)
{
    rdp_log(kRdpShareReceiveTag, "FATAL: %s", what);
    if (!core->result.lastResultText) core->result.lastResultText = YString::stringWithUTF8String(what);
    return false;
}

bool decryptFips(rdpCore* core, wStream* s, uint32_t length)
{
    if (length < 12 || !ws_has(s, length)) return false;
    ws_advance(s, 3);
    const uint8_t pad = ws_get_u8(s);
    uint8_t signature[8];
    ws_get_bytes(s, signature, 8);
    const uint32_t sealed = length - 12;
    // The padding only ever completes the last block.
    if (pad > 7 || pad > sealed) return refuse(core, "invalid padding length");
    if (!rdp_security_fips_decrypt(s->cursor, sealed, &core->security)) return refuse(core, "cannot decrypt");
    if (!rdp_security_fips_verify(s->cursor, sealed - pad, signature, &core->security))
        return refuse(core, "invalid packet signature");
    ws_set_length(s, ws_length(s) - pad);
    return true;
}

bool decryptRc4(rdpCore* core, wStream* s, uint32_t length, uint16_t flags)
{
    if (length < 8 || !ws_has(s, length)) return false;
    uint8_t signature[8];
    uint8_t computed[8];
    ws_get_bytes(s, signature, 8);
    const uint32_t sealed = length - 8;
    if (!rdp_security_decrypt(s->cursor, sealed, &core->security)) return false;
    if (flags & kSecSecureChecksum)
        rdp_security_salted_mac(&core->security, s->cursor, sealed, false, computed);
    else
        rdp_security_mac(&core->security, s->cursor, sealed, computed);
    if (std::memcmp(signature, computed, 8) != 0) return refuse(core, "invalid packet signature");
    return true;
}

// A Demand Active behind a Deactivate All in the same PDU; elsewhere it is out of place.
bool takeDemandActive(rdpCore* core, wStream* s, uint64_t end, uint16_t source)
{
    if (core->state != kRdpStateCapabilityExchange) {
        rdp_log(kRdpShareReceiveTag, "demand active in state %u ignored", unsigned(core->state));
        return true;
    }
    const uint64_t used = ws_length(s);
    ws_set_length(s, end);
    const bool activated = rdp_client_activate(core, s, source);
    ws_set_length(s, used);
    return activated;
}

// Share control PDUs on the global channel, back to back until fewer than 4 bytes remain.
bool takeShareControlPdus(rdpCore* core, wStream* s)
{
    while (true) {
        const uint64_t start = ws_position(s);
        rdpShareControlHeader header{};
        if (!rdp_read_share_control_header(s, &header)) return false;
        core->settings->lastPduSource = header.source;
        const uint64_t end = start + header.totalLength;
        const uint64_t used = ws_length(s);
        switch (header.type) {
        case kPduTypeData: {
            ws_set_length(s, end);
            const bool read = rdp_recv_data_pdu(core, s) == 0;
            ws_set_length(s, used);
            if (!read) {
                rdp_log(kRdpShareReceiveTag, "rdp_recv_data_pdu failed");
                return false;
            }
            break;
        }
        case kPduTypeDemandActive:
            if (!takeDemandActive(core, s, end, header.source)) return false;
            break;
        case kPduTypeDeactivateAll: {
            ws_set_length(s, end);
            const bool read = rdp_get_deactivate_all(core, s);
            ws_set_length(s, used);
            if (!read) return false;
            break;
        }
        case kPduTypeServerRedirection: {
            ws_set_length(s, end);
            const bool read = rdp_redirection_enhanced(core, s);
            ws_set_length(s, used);
            if (!read) return false;
            break;
        }
        case kPduTypeFlowTest:
        case kPduTypeFlowResponse:
        case kPduTypeFlowStop: rdp_log(kRdpShareReceiveTag, "flow"); break;
        default: rdp_log(kRdpShareReceiveTag, "incorrect PDU type: 0x%04X", unsigned(header.type)); break;
        }
        ws_move_to(s, end);
        if (ws_remaining(s) < 4) return true;
    }
}

} // namespace

bool rdp_mcs_header_get(rdpCore* core, wStream* s, uint16_t* length, uint16_t* channelId)
{
    uint8_t type = kMcsSendDataIndication;
    uint16_t tpktLength = 0;
    if (!mcs_get_domain_header(s, &type, &tpktLength)) {
        if (type != kMcsDisconnectProviderUltimatum || !ws_has(s, 1)) return false;
        const uint8_t reason = uint8_t(((s->cursor[-1] & 1) << 1) | (ws_get_u8(s) >> 7));
        rdp_log(kRdpShareReceiveTag, "DisconnectProviderUltimatum: reason %u", unsigned(reason));
        core->result.disconnectRequested = true;
        // Some servers (xrdp among them) refuse a log-on by ending the session without a word.
        if (!core->result.lastResultText &&
            rdp_logon_record_ended_unconfirmed(&core->logon, YMonotonicMicroseconds())) {
            core->result.lastResultText = YString::stringWithUTF8String(kRdpLogonUnconfirmedText);
            core->logon.refused = true;
        }
        return true;
    }
    uint16_t initiator = 0;
    uint16_t userDataLength = 0;
    if (!per_read_integer16(s, &initiator, kMcsUserIdBase) || !per_read_integer16(s, channelId, 0)) return false;
    if (!ws_has(s, 1)) return false;
    ws_advance(s, 1);
    if (!per_read_length(s, &userDataLength) || ws_remaining(s) < userDataLength) return false;
    *length = userDataLength;
    return true;
}

int32_t rdp_incoming_pdu(rdpCore* core, wStream* s)
{
    if (ws_length(s) > 0 && s->data[0] == 3) return rdp_incoming_slow_path_pdu(core, s);
    return rdp_incoming_fast_path_pdu(core, s);
}

int32_t rdp_incoming_slow_path_pdu(rdpCore* core, wStream* s)
{
    uint16_t length = 0;
    uint16_t channel = 0;
    ws_to_start(s);
    if (!rdp_mcs_header_get(core, s, &length, &channel)) {
        rdp_log(kRdpShareReceiveTag, "Incorrect RDP header.");
        return -1;
    }
    if (core->result.disconnectRequested) return 0;
    uint16_t flags = 0;
    if (core->settings->useStandardSecurity) {
        const uint64_t securityAt = ws_position(s);
        if (!rdp_security_flags_get(s, &flags)) return -1;
        if (flags & kSecEncrypt) {
            if (!rdp_decrypt(core, s, uint32_t(ws_remaining(s)), flags)) {
                rdp_log(kRdpShareReceiveTag, "rdp_decrypt failed");
                return -1;
            }
        } else if (rdp_plain_pdu_refused(core)) {
            return -1;
        }
        // The packet's own flags field is the security header's; the reader's result is the PDU's.
        if (flags & kSecRedirectionPkt) {
            if (!(flags & kSecEncrypt)) ws_move_to(s, securityAt);
            if (!rdp_redirection_follow(core, s)) return -1;
            if (ws_has(s, 1)) ws_advance(s, 1);
            return 0;
        }
    }
    if (channel != kMcsGlobalChannelId) {
        if (core->mcs && channel == core->mcs->messageChannelId && channel != 0) {
            if (!core->settings->useStandardSecurity && !rdp_security_flags_get(s, &flags)) return -1;
            return rdp_incoming_message_pdu(core, s, flags) ? 0 : -1;
        }
        return rdp_channel_receive(core->instance, s, channel) ? 0 : -1;
    }
    return takeShareControlPdus(core, s) ? 0 : -1;
}

int32_t rdp_incoming_fast_path_pdu(rdpCore* core, wStream* s)
{
    ws_to_start(s);
    if (!ws_has(s, 2)) return -1;
    const uint8_t header = ws_get_u8(s);
    uint32_t length = ws_get_u8(s);
    if (length & 0x80) {
        if (!ws_has(s, 1)) return -1;
        length = ((length & 0x7F) << 8) | ws_get_u8(s);
    }
    const uint64_t headerLength = ws_position(s);
    const uint64_t rest = length > headerLength ? length - headerLength : 0;
    if (rest == 0 || rest > ws_remaining(s)) {
        rdp_log("fastpath", "incorrect FastPath PDU header length %d", int(rest));
        return -1;
    }
    const uint8_t encryptionFlags = uint8_t(header >> 6);
    if (encryptionFlags & 2) {
        const uint16_t flags = (encryptionFlags & 1) ? kSecSecureChecksum : 0;
        if (!rdp_decrypt(core, s, uint32_t(rest), flags)) return -1;
    } else {
        if (rdp_plain_pdu_refused(core)) return -1;
        ws_set_length(s, headerLength + rest);
    }
    core->fastpath->securityFlags = encryptionFlags;
    core->fastpath->reassemblyLimit = core->settings->multifragmentMaxSize;
    return fastpath_process_updates(core->fastpath, s);
}

bool rdp_incoming_stray_pdu(rdpCore* core, wStream* s)
{
    rdpShareControlHeader header{};
    if (!rdp_read_share_control_header(s, &header)) return false;
    if (header.type >= kPduTypeFlowTest && header.type <= kPduTypeFlowStop) return true;
    if (header.type == kPduTypeData) return rdp_recv_data_pdu(core, s) == 0;
    if (header.type == kPduTypeServerRedirection) return rdp_redirection_enhanced(core, s);
    return false;
}

bool rdp_plain_pdu_refused(rdpCore* core)
{
    const rdpClientSettings* settings = core->settings;
    // Level 1 (low) enciphers only what the client sends.
    if (!settings->useStandardSecurity || !core->security.encryptionOn || settings->serverEncryptionLevel < 2)
        return false;
    rdp_log(kRdpShareReceiveTag, "FATAL: a server PDU without encryption at encryption level %u",
            unsigned(settings->serverEncryptionLevel));
    core->result.lastResultText =
        YString::stringWithUTF8String("the server sent data without the encryption the connection agreed on");
    return true;
}

bool rdp_decrypt(rdpCore* core, wStream* s, uint32_t length, uint16_t flags)
{
    if (!core->security.encryptionOn) {
        rdp_log(kRdpShareReceiveTag, "FATAL: encrypted PDU before the security exchange");
        return false;
    }
    if (core->settings->encryptionMethod == kEncryptionMethodFips) return decryptFips(core, s, length);
    return decryptRc4(core, s, length, flags);
}

int32_t rdp_recv_data_pdu(rdpCore* core, wStream* s)
{
    rdpShareDataHeader header{};
    if (!rdp_share_data_header_get(s, &header)) return -1;
    if (!(header.compressedType & PACKET_COMPRESSED)) return dispatchDataPdu(core, header.pduType2, s) ? 0 : -1;

    if (header.compressedLength < 18 || ws_remaining(s) < uint32_t(header.compressedLength - 18)) {
        rdp_log(kRdpShareReceiveTag, "decompress_rdp: not enough bytes for compressed_len=%d\n", int(header.compressedLength));
        return -1;
    }
    const int compressed = header.compressedLength - 18;
    uint32_t offset = 0;
    uint32_t size = 0;
    if (!core->bulkDecompressor ||
        !mppc_decompress(core->bulkDecompressor, s->cursor, compressed, header.compressedType, &offset, &size)) {
        rdp_log(kRdpShareReceiveTag, "decompress_rdp() failed\n");
        return -1;
    }
    ws_advance(s, uint64_t(compressed));
    YSmartPtr<wStream> body = YMake<wStream>();
    body->initWithBuffer(core->bulkDecompressor->history_buf + offset, size, false);
    return dispatchDataPdu(core, header.pduType2, body.get()) ? 0 : -1;
}

bool rdp_incoming_message_pdu(rdpCore* core, wStream* s, uint16_t flags)
{
    if (flags & kSecAutodetectReq) return rdp_autodetect_receive(core, s) == 0;
    if (flags & kSecHeartbeat) return rdp_heartbeat_receive(core, s) == 0;
    return false;
}
