/*
 * Builds outgoing RDP PDUs backwards from a body and reads the share headers of incoming ones. A
 * begin function leaves room for the headers and puts the cursor behind it, the caller writes the
 * body, and the matching send function goes back to fill in share headers, MCS header and security
 * header before it hands the stream to the transport. The two halves are tied together by
 * pendingSecurityFlags: beginning sets the encryption flags, sending works out the header
 * positions from them, and sealing clears them. A stream therefore has to be sent before the next
 * one is begun.
 */
#include "RDP/core/RdpShare.h"

#include "RDP/core/RdpCore.h"
#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpSecurity.h"
#include "RDP/encoding/Per.h"

#include <cstring>

namespace {

// All three begin with the 4 bytes of flags. RC4 adds an 8-byte signature, making 12; FIPS adds a
// length, a version, a padding count and the signature, making 16.
constexpr uint32_t kFipsHeaderRoom = 16;
constexpr uint32_t kRc4HeaderRoom = 12;
constexpr uint32_t kBasicHeaderRoom = 4;
constexpr uint32_t kShareControlHeaderLength = 6;
constexpr uint32_t kShareDataHeaderLength = 12;

bool fipsMode(const rdpCore* core)
{
    return core->settings->encryptionMethod == kEncryptionMethodFips;
}

// Not just a query: with encryption on it also sets the pending flags that choose the header at
// send time.
uint32_t securityHeaderRoom(rdpCore* core, bool alwaysBasic)
{
    if (core->security.encryptionOn) {
        core->security.pendingSecurityFlags |= kSecEncrypt;
        if (core->security.saltedMacOn) core->security.pendingSecurityFlags |= kSecSecureChecksum;
        return fipsMode(core) ? kFipsHeaderRoom : kRc4HeaderRoom;
    }
    // The condition is the whole "or". Message PDUs ask for the basic header in any case, because
    // their flags are only added when they are sent.
    return core->security.pendingSecurityFlags != 0 || alwaysBasic ? kBasicHeaderRoom : 0;
}

wStream* beginWithRoom(rdpCore* core, uint32_t size, uint32_t extra, bool alwaysBasic)
{
    // A smaller request is raised to the standard stream size.
    wStream* s = transport_get_send_stream(core->transport, size < kRdpSendStreamSize ? kRdpSendStreamSize : size);
    if (!s) return nullptr;
    ws_move_to(s, kRdpMcsHeaderRoom + securityHeaderRoom(core, alwaysBasic) + extra);
    return s;
}

// Where the share control header of a PDU sealed with the pending flags starts.
uint32_t securityHeaderLength(const rdpCore* core)
{
    // Has to give the same room as securityHeaderRoom did at the beginning, or the share headers
    // would be written over the body or short of it.
    if (core->security.pendingSecurityFlags & kSecEncrypt)
        return fipsMode(core) ? kFipsHeaderRoom : kRc4HeaderRoom;
    return core->security.pendingSecurityFlags ? kBasicHeaderRoom : 0;
}

// Returns the padding it added, which the caller needs to find the end of the PDU.
uint32_t sealFips(rdpCore* core, wStream* s, uint32_t length)
{
    const uint32_t body = length - kRdpMcsHeaderRoom - kFipsHeaderRoom;
    // The outer % 8 turns a full block of padding into none: a body of 13 gives 3, a body of 16
    // gives 0.
    const uint8_t pad = uint8_t((8 - body % 8) % 8);
    uint8_t* data = s->data + kRdpMcsHeaderRoom + kFipsHeaderRoom;
    ws_put_u16(s, 0x10);
    ws_put_u8(s, 1);
    ws_put_u8(s, pad);
    // The cursor stands behind the four bytes just written, where the signature goes. Signing
    // comes before padding and encrypting, so it covers the plain body alone and uses the count of
    // this packet.
    rdp_security_fips_sign(data, body, s->cursor, &core->security);
    std::memset(data + body, 0, pad);
    rdp_security_fips_encrypt(data, body + pad, &core->security);
    return pad;
}

void sealRc4(rdpCore* core, wStream* s, uint32_t length, uint16_t flags)
{
    const uint32_t body = length - kRdpMcsHeaderRoom - kRc4HeaderRoom;
    uint8_t* data = s->data + kRdpMcsHeaderRoom + kRc4HeaderRoom;
    // Either MAC is taken from the plain body, since the encryption below overwrites it in place
    // and moves the count.
    if (flags & kSecSecureChecksum)
        rdp_security_salted_mac(&core->security, data, body, true, s->cursor);
    else
        rdp_security_mac(&core->security, data, body, s->cursor);
    rdp_security_encrypt(data, body, &core->security);
}

} // namespace

wStream* rdp_pdu_stream_begin(rdpCore* core, uint32_t size)
{
    return beginWithRoom(core, size, 0, false);
}

wStream* rdp_control_pdu_stream_begin(rdpCore* core, uint32_t size)
{
    return beginWithRoom(core, size, kShareControlHeaderLength, false);
}

wStream* rdp_data_pdu_stream_begin(rdpCore* core, uint32_t size)
{
    return beginWithRoom(core, size, kShareControlHeaderLength + kShareDataHeaderLength, false);
}

wStream* rdp_message_pdu_stream_begin(rdpCore* core)
{
    return beginWithRoom(core, kRdpSendStreamSize, 0, true);
}

uint16_t rdp_mcs_header_put(rdpCore* core, wStream* s, uint16_t length, uint16_t channelId)
{
    // The MCS header is written before the body is padded, so the padding is worked out ahead
    // here. The formula has to agree with sealFips, or the announced length would not be the one
    // sent.
    if ((core->security.pendingSecurityFlags & kSecEncrypt) && fipsMode(core)) {
        const uint32_t body = uint32_t(length) - kRdpMcsHeaderRoom - kFipsHeaderRoom;
        length = uint16_t(length + (8 - body % 8) % 8);
    }
    mcs_put_domain_header(s, kMcsSendDataRequest, length, 0);
    per_write_integer16(s, core->mcs ? core->mcs->userId : kMcsUserIdBase, kMcsUserIdBase);
    per_write_integer16(s, channelId, 0);
    ws_put_u8(s, 0x70);
    // The top bit marks the two-byte form of a PER length.
    ws_put_u16_be(s, uint16_t(0x8000 | (length - kRdpMcsHeaderRoom)));
    return length;
}

uint32_t rdp_security_header_seal(rdpCore* core, wStream* s, uint32_t length, uint16_t extraFlags)
{
    const uint16_t flags = uint16_t(extraFlags | core->security.pendingSecurityFlags);
    // The flags serve one PDU; cleared here, they cannot reach the next.
    core->security.pendingSecurityFlags = 0;
    // Without flags there is no security header at all, and the body directly follows the MCS
    // header.
    if (flags == 0) return 0;
    ws_move_to(s, kRdpMcsHeaderRoom);
    rdp_security_flags_put(s, flags);
    if (!(flags & kSecEncrypt)) return 0;
    if (fipsMode(core)) return sealFips(core, s, length);
    sealRc4(core, s, length, flags);
    return 0;
}

// On entry the cursor marks the end of the PDU, so that is where its length comes from. After the
// headers are in, the cursor is put back to the end, behind any padding.
bool rdp_channel_pdu_send(rdpCore* core, wStream* s, uint16_t channelId)
{
    const uint16_t length = uint16_t(ws_position(s));
    ws_to_start(s);
    rdp_mcs_header_put(core, s, length, channelId);
    const uint32_t pad = rdp_security_header_seal(core, s, length, 0);
    ws_move_to(s, length + pad);
    return rdp_transport_send(core->transport, s) >= 0;
}

bool rdp_control_pdu_send(rdpCore* core, wStream* s, uint16_t pduType, uint16_t channelId)
{
    const uint64_t end = ws_position(s);
    // Worked out before rdp_channel_pdu_send, which clears the flags it depends on.
    const uint32_t at = kRdpMcsHeaderRoom + securityHeaderLength(core);
    ws_move_to(s, at);
    // The MCS room is added because rdp_share_control_header_put takes it off again. The given
    // channel only goes into the header; the PDU itself travels on the global channel.
    rdp_share_control_header_put(s, uint16_t(end - at + kRdpMcsHeaderRoom), pduType, channelId);
    ws_move_to(s, end);
    return rdp_channel_pdu_send(core, s, kMcsGlobalChannelId);
}

bool rdp_data_pdu_send(rdpCore* core, wStream* s, uint8_t pduType2, uint16_t channelId)
{
    const uint64_t end = ws_position(s);
    const uint32_t at = kRdpMcsHeaderRoom + securityHeaderLength(core);
    ws_move_to(s, at);
    rdp_share_control_header_put(s, uint16_t(end - at + kRdpMcsHeaderRoom), kPduTypeData, channelId);
    // The length of the body without both share headers: with 4 bytes of body, end - at is 22, and
    // 22 - 6 - 12 gives 4.
    rdp_share_data_header_put(s, uint16_t(end - at - kShareControlHeaderLength - kShareDataHeaderLength),
                              pduType2, core->settings->shareIdentifier);
    ws_move_to(s, end);
    return rdp_channel_pdu_send(core, s, kMcsGlobalChannelId);
}

bool rdp_message_pdu_send(rdpCore* core, wStream* s, uint16_t extraFlags)
{
    // Added to the flags already pending, so an encrypted message stays encrypted.
    core->security.pendingSecurityFlags |= extraFlags;
    const uint16_t channel = core->mcs ? core->mcs->messageChannelId : 0;
    return rdp_channel_pdu_send(core, s, channel);
}

bool rdp_security_flags_get(wStream* s, uint16_t* flags)
{
    // On a short stream nothing is read and the caller's flags keep their value.
    if (!ws_has(s, 4)) return false;
    *flags = ws_get_u16(s);
    ws_advance(s, 2);
    return true;
}

void rdp_security_flags_put(wStream* s, uint16_t flags)
{
    ws_put_u16(s, flags);
    ws_put_u16(s, 0);
}

void rdp_share_control_header_put(wStream* s, uint16_t length, uint16_t type, uint16_t channelId)
{
    ws_put_u16(s, uint16_t(length - kRdpMcsHeaderRoom));
    // The reader masks the added 0x10 off again with 0xF.
    ws_put_u16(s, uint16_t(type | 0x10));
    ws_put_u16(s, channelId);
}

void rdp_share_data_header_put(wStream* s, uint16_t length, uint8_t type, uint32_t shareId)
{
    ws_put_u32(s, shareId);
    ws_put_u8(s, 0);
    ws_put_u8(s, 1);
    ws_put_u16(s, length);
    ws_put_u8(s, type);
    ws_put_u8(s, 0);
    ws_put_u16(s, 0);
}

// Leaves the cursor behind the header. The total length counts from the header's start, so a
// caller can use it to find the next PDU in the same stream.
bool rdp_read_share_control_header(wStream* s, rdpShareControlHeader* header)
{
    const uint64_t start = ws_position(s);
    if (!ws_has(s, 2)) {
        rdp_log("rdp", "rdp_read_share_control_header fail1");
        return false;
    }
    header->totalLength = ws_get_u16(s);
    if (header->totalLength == 0x8000) {
        // A flow PDU: flowMarker, pad, pduTypeFlow, and the rest of the stream is its own.
        if (!ws_has(s, 2)) {
            rdp_log("rdp", "rdp_read_share_control_header fail1");
            return false;
        }
        ws_advance(s, 1);
        header->type = ws_get_u8(s);
        header->source = 0;
        // A flow PDU carries no length of its own here, so it is given everything from its start
        // to the end of the stream.
        header->totalLength = uint16_t(ws_length(s) - start);
        return true;
    }
    // Shorter than its own length and type fields, a PDU could never move the reader on.
    if (header->totalLength < 4 || ws_length(s) - start < header->totalLength) {
        rdp_log("rdp", "rdp_read_share_control_header fail2");
        return false;
    }
    header->type = ws_get_u16(s) & 0xF;
    header->source = 0;
    // A PDU of 4 or 5 bytes has no room for the source field, which then stays 0. The check above
    // already proved that totalLength bytes are there, so the reads need no further one.
    if (header->totalLength >= 6) header->source = ws_get_u16(s);
    return true;
}

bool rdp_share_data_header_get(wStream* s, rdpShareDataHeader* header)
{
    // One check covers all reads below: 4 + 2 + 2 + 1 + 1 + 2 = 12.
    if (!ws_has(s, 12)) return false;
    header->shareId = ws_get_u32(s);
    ws_advance(s, 2);
    header->uncompressedLength = ws_get_u16(s);
    header->pduType2 = ws_get_u8(s);
    header->compressedType = ws_get_u8(s);
    header->compressedLength = ws_get_u16(s);
    return true;
}
