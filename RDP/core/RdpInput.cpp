// Input events on the fast path (sealed as the slow path seals its PDUs) and the slow path.

#include "RDP/core/RdpInput.h"

#include "RDP/core/RdpCore.h"
#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpSecurity.h"
#include "RDP/core/RdpShare.h"

#include <cstring>

namespace {

constexpr const char* kRdpInputTag = "fastpath";
constexpr uint32_t kFastPathInputStreamSize = 256;
// One byte of flags and a length that is always written in its two-byte form.
constexpr uint32_t kFastPathHeaderLength = 3;
constexpr uint32_t kFastPathSignatureLength = 8;
constexpr uint32_t kFastPathFipsInfoLength = 4;

// Message types of the slow path, sent as a 16-bit field of their own.
enum : uint16_t {
    kInputSync = 0x0000,
    kInputScancode = 0x0004,
    kInputUnicode = 0x0005,
    kInputMouse = 0x8001,
    kInputMouseExtended = 0x8002,
};

// Event codes of the fast path. They share a byte with the event flags and have only its top three
// bits, so 7 is the highest that fits.
enum : uint8_t {
    kFpScancode = 0,
    kFpMouse = 1,
    kFpMouseExtended = 2,
    kFpSync = 3,
    kFpUnicode = 4,
};

bool fipsMode(const rdpCore* core)
{
    return core->settings->encryptionMethod == kEncryptionMethodFips;
}

// Both begin and seal work out the offset of the event data from this, so encryptionOn and the
// method must not change between the two.
uint32_t securityRoom(const rdpCore* core)
{
    if (!core->security.encryptionOn) return 0;
    return fipsMode(core) ? kFastPathFipsInfoLength + kFastPathSignatureLength : kFastPathSignatureLength;
}

// Seals the event data behind the security fields; returns the padding added (FIPS only).
uint32_t sealFastPath(rdpCore* core, wStream* s, uint32_t length)
{
    const uint32_t room = securityRoom(core);
    // The signature sits directly before the data. Without FIPS it is at 3 and the data at 11;
    // with FIPS the info takes 3 to 6, the signature starts at 7 and the data at 15.
    uint8_t* data = s->data + kFastPathHeaderLength + room;
    const uint32_t plain = length - kFastPathHeaderLength - room;
    uint8_t* signature = data - kFastPathSignatureLength;
    if (!fipsMode(core)) {
        // The MAC covers the plain text, so it must be computed before the encryption below
        // overwrites the data in place.
        if (core->security.pendingSecurityFlags & kSecSecureChecksum)
            rdp_security_salted_mac(&core->security, data, plain, true, signature);
        else
            rdp_security_mac(&core->security, data, plain, signature);
        rdp_security_encrypt(data, plain, &core->security);
        return 0;
    }
    // FIPS encrypts whole 8-byte blocks: 13 bytes get 3 of padding. The outer remainder turns the
    // 8 of an exact multiple into 0.
    const uint8_t pad = uint8_t((8 - plain % 8) % 8);
    uint8_t* info = s->data + kFastPathHeaderLength;
    info[0] = 0x10;
    info[1] = 0x00;
    info[2] = 1;
    // Tells the server how many of the decrypted bytes are padding.
    info[3] = pad;
    // Signs the event data without its padding, while the encryption below covers both. The order
    // matters, as encryption replaces the data.
    rdp_security_fips_sign(data, plain, signature, &core->security);
    std::memset(data + plain, 0, pad);
    rdp_security_fips_encrypt(data, plain + pad, &core->security);
    return pad;
}

uint8_t scancodeEventFlags(uint16_t keyboardFlags)
{
    uint8_t flags = 0;
    if (keyboardFlags & kKbdFlagsRelease) flags |= 0x01;
    if (keyboardFlags & kKbdFlagsExtended) flags |= 0x02;
    if (keyboardFlags & kKbdFlagsExtended1) flags |= 0x04;
    return flags;
}

// Both kinds of pointer event have the same three-word body on either path, so only the code and
// the begin and send pair differ.
bool pointerEvent(rdpInputSender* input, bool extended, uint16_t flags, uint16_t x, uint16_t y)
{
    rdpCore* core = input->core;
    wStream* s = input_has_fast_path(input)
                     ? fastpath_input_pdu_begin(core, 0, extended ? kFpMouseExtended : kFpMouse)
                     : input_pdu_begin(core, extended ? kInputMouseExtended : kInputMouse);
    if (!s) return false;
    ws_put_u16(s, flags);
    ws_put_u16(s, x);
    ws_put_u16(s, y);
    return input_has_fast_path(input) ? fastpath_input_pdu_send(core, s) : input_pdu_send(core, s);
}

} // namespace

bool input_has_fast_path(const rdpInputSender* input)
{
    return input->core->settings->fastPathInputOn;
}

// Leaves a gap for the header and security fields, which fastpath_input_pdu_send fills once the
// length is known. The caller appends the event's body and must then send, since that is what
// clears the pending flags set here.
wStream* fastpath_input_pdu_begin(rdpCore* core, uint8_t eventFlags, uint8_t eventCode)
{
    wStream* s = transport_get_send_stream(core->transport, kFastPathInputStreamSize);
    if (!s) return nullptr;
    if (core->security.encryptionOn) {
        core->security.pendingSecurityFlags |= kSecEncrypt;
        if (core->security.saltedMacOn) core->security.pendingSecurityFlags |= kSecSecureChecksum;
    }
    ws_move_to(s, kFastPathHeaderLength + securityRoom(core));
    // Flags take the low five bits and the code the top three: a released Unicode key is 0x01 | 4
    // << 5 = 0x81.
    ws_put_u8(s, uint8_t((eventFlags & 0x1F) | (eventCode << 5)));
    return s;
}

bool fastpath_input_pdu_send(rdpCore* core, wStream* s)
{
    uint32_t length = uint32_t(ws_position(s));
    // The length field has 15 usable bits, since its top bit marks the two-byte form.
    if (length > kFastPathInputMaximum) {
        rdp_log(kRdpInputTag, "Maximum FastPath PDU length is 32767\n");
        // Cleared on this path too, or the next PDU would inherit the flags of the dropped one.
        core->security.pendingSecurityFlags = 0;
        return false;
    }
    // Announces a single event, which is what the functions here put in each PDU. The two top bits
    // are added below for encryption and the salted MAC.
    uint8_t header = 0x04;
    if (core->security.pendingSecurityFlags & kSecEncrypt) header |= 0x80;
    if (core->security.pendingSecurityFlags & kSecSecureChecksum) header |= 0x40;
    // Comes before the length is written, because FIPS padding makes the PDU longer.
    if (core->security.pendingSecurityFlags & kSecEncrypt) length += sealFastPath(core, s, length);
    core->security.pendingSecurityFlags = 0;
    s->data[0] = header;
    // The high bit says that a second length byte follows: 300 is 0x012C and goes out as 0x81
    // 0x2C. An unencrypted key event is 5 bytes long and starts 04 80 05.
    s->data[1] = uint8_t(0x80 | (length >> 8));
    s->data[2] = uint8_t(length);
    ws_move_to(s, length);
    ws_set_length(s, length);
    return rdp_transport_send(core->transport, s) >= 0;
}

// Writes the event count of one, padding and a zero event time ahead of the type. The caller adds
// the event's body and finishes with input_pdu_send.
wStream* input_pdu_begin(rdpCore* core, uint16_t messageType)
{
    wStream* s = rdp_data_pdu_stream_begin(core);
    if (!s) return nullptr;
    ws_put_u16(s, 1);
    ws_put_u16(s, 0);
    ws_put_u32(s, 0);
    ws_put_u16(s, messageType);
    return s;
}

bool input_pdu_send(rdpCore* core, wStream* s)
{
    return rdp_data_pdu_send(core, s, kDataPduInput, core->mcs->userId);
}

bool input_key_event(rdpInputSender* input, uint16_t flags, uint16_t code)
{
    rdpCore* core = input->core;
    if (input_has_fast_path(input)) {
        wStream* s = fastpath_input_pdu_begin(core, scancodeEventFlags(flags), kFpScancode);
        if (!s) return false;
        // The fast path has one byte for the code; release and the extended bits travel in the
        // event flags instead.
        ws_put_u8(s, uint8_t(code));
        return fastpath_input_pdu_send(core, s);
    }
    wStream* s = input_pdu_begin(core, kInputScancode);
    if (!s) return false;
    ws_put_u16(s, flags);
    ws_put_u16(s, code);
    ws_put_u16(s, 0);
    return input_pdu_send(core, s);
}

// The scancode carries its extended bits above the low byte, at the same positions as the keyboard
// flags, so a mask is enough to move them over.
bool input_key_by_scancode(rdpInputSender* input, bool down, uint32_t scancode)
{
    const uint16_t flags =
        uint16_t((down ? kKbdFlagsDown : kKbdFlagsRelease) | (scancode & (kKbdFlagsExtended | kKbdFlagsExtended1)));
    return input_key_event(input, flags, uint16_t(scancode & 0xFF));
}

bool input_key_by_unicode(rdpInputSender* input, uint16_t flags, uint16_t code)
{
    rdpCore* core = input->core;
    if (input_has_fast_path(input)) {
        // Release is the one flag carried over here; the slow path below sends the flags whole.
        // The code keeps its 16 bits on both.
        wStream* s = fastpath_input_pdu_begin(core, (flags & kKbdFlagsRelease) ? 0x01 : 0, kFpUnicode);
        if (!s) return false;
        ws_put_u16(s, code);
        return fastpath_input_pdu_send(core, s);
    }
    wStream* s = input_pdu_begin(core, kInputUnicode);
    if (!s) return false;
    ws_put_u16(s, flags);
    ws_put_u16(s, code);
    ws_put_u16(s, 0);
    return input_pdu_send(core, s);
}

bool input_pointer_event(rdpInputSender* input, uint16_t flags, uint16_t x, uint16_t y)
{
    return pointerEvent(input, false, flags, x, y);
}

bool input_pointer_extended_event(rdpInputSender* input, uint16_t flags, uint16_t x, uint16_t y)
{
    return pointerEvent(input, true, flags, x, y);
}

// On the fast path the toggles are the event flags themselves, so there is no body and only five
// bits fit. The slow path sends all 32 bits after two bytes of padding.
bool input_toggle_sync_event(rdpInputSender* input, uint32_t toggleFlags)
{
    rdpCore* core = input->core;
    if (input_has_fast_path(input)) {
        wStream* s = fastpath_input_pdu_begin(core, uint8_t(toggleFlags & 0x1F), kFpSync);
        return s && fastpath_input_pdu_send(core, s);
    }
    wStream* s = input_pdu_begin(core, kInputSync);
    if (!s) return false;
    ws_put_u16(s, 0);
    ws_put_u32(s, toggleFlags);
    return input_pdu_send(core, s);
}
