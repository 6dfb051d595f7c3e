#pragma once
// The slow-path share layer: every PDU on an MCS channel behind the MCS Send Data header, the
// security header (sealed with a MAC and encrypted once standard security is on), the share
// control header and, for data PDUs, the share data header. Sending builds these around what the
// caller wrote; receiving takes a server PDU apart, decrypts and decompresses it and dispatches it
// by its type, reading the small server PDUs itself. Log tag "rdp".

#include "RDP/portability/wStream.h"

#include <cstdint>

struct rdpCore;

inline constexpr uint32_t kRdpSendStreamSize = 2048;
// TPKT, X.224 and the MCS Send Data header in front of every slow-path PDU.
inline constexpr uint32_t kRdpMcsHeaderRoom = 15;

enum rdpShareControlType : uint16_t {
    kPduTypeDemandActive = 1,
    kPduTypeConfirmActive = 3,
    kPduTypeDeactivateAll = 6,
    kPduTypeData = 7,
    kPduTypeServerRedirection = 10,
    kPduTypeFlowTest = 0x41,
    kPduTypeFlowResponse = 0x42,
    kPduTypeFlowStop = 0x43,
};

enum rdpDataPduType : uint8_t {
    kDataPduUpdate = 2,
    kDataPduControl = 20,
    kDataPduPointer = 27,
    kDataPduInput = 28,
    kDataPduSynchronize = 31,
    kDataPduPlaySound = 34,
    kDataPduSaveSessionInfo = 38,
    kDataPduFontList = 39,
    kDataPduFontMap = 40,
    kDataPduSetKeyboardIndicators = 41,
    kDataPduPersistentKeyList = 43,
    kDataPduSetKeyboardImeStatus = 45,
    kDataPduSetErrorInfo = 47,
    kDataPduArcStatus = 50,
    kDataPduStatusInfo = 54,
    kDataPduMonitorLayout = 55,
};

struct rdpShareControlHeader {
    uint16_t totalLength;
    uint16_t type;
    uint16_t source;
};

struct rdpShareDataHeader {
    uint32_t shareId;
    uint16_t uncompressedLength;
    uint8_t pduType2;
    uint8_t compressedType;
    uint16_t compressedLength;
};

// The transport's send stream, grown to size (never below 2048) and rewound, its cursor where the
// caller writes: behind the MCS header room and the security header room (12 bytes with RC4, 16
// in FIPS mode, 4 when flags are pending), and for control and data PDUs their headers.
wStream* rdp_pdu_stream_begin(rdpCore* core, uint32_t size = kRdpSendStreamSize);
wStream* rdp_control_pdu_stream_begin(rdpCore* core, uint32_t size = kRdpSendStreamSize);
wStream* rdp_data_pdu_stream_begin(rdpCore* core, uint32_t size = kRdpSendStreamSize);
wStream* rdp_message_pdu_stream_begin(rdpCore* core);

// The PDU ends at the cursor. True when the transport took all of it.
bool rdp_channel_pdu_send(rdpCore* core, wStream* s, uint16_t channelId);
bool rdp_control_pdu_send(rdpCore* core, wStream* s, uint16_t pduType, uint16_t channelId);
bool rdp_data_pdu_send(rdpCore* core, wStream* s, uint8_t pduType2, uint16_t channelId);
bool rdp_message_pdu_send(rdpCore* core, wStream* s, uint16_t extraFlags);

// The MCS Send Data Request for a PDU of length bytes; in FIPS mode the length is first raised by
// the padding the body will get. Returns the length written.
uint16_t rdp_mcs_header_put(rdpCore* core, wStream* s, uint16_t length, uint16_t channelId);
// The header of a server PDU at the stream's start; a Disconnect Provider Ultimatum sets
// disconnectRequested and succeeds.
bool rdp_mcs_header_get(rdpCore* core, wStream* s, uint16_t* length, uint16_t* channelId);
// Seals the PDU of length bytes whose security header starts at byte 15: writes the flags and, with
// encryption, the MAC (or the FIPS block) and encrypts the body. Returns the padding added.
uint32_t rdp_security_header_seal(rdpCore* core, wStream* s, uint32_t length, uint16_t extraFlags);
bool rdp_security_flags_get(wStream* s, uint16_t* flags);
void rdp_security_flags_put(wStream* s, uint16_t flags);

bool rdp_read_share_control_header(wStream* s, rdpShareControlHeader* header);
void rdp_share_control_header_put(wStream* s, uint16_t length, uint16_t type, uint16_t channelId);
bool rdp_share_data_header_get(wStream* s, rdpShareDataHeader* header);
void rdp_share_data_header_put(wStream* s, uint16_t length, uint8_t type, uint32_t shareId);

// A whole server PDU: TPKT (first byte 3) or fast-path. 0 on success, -1 on failure.
int32_t rdp_incoming_pdu(rdpCore* core, wStream* s);
int32_t rdp_incoming_slow_path_pdu(rdpCore* core, wStream* s);
int32_t rdp_incoming_fast_path_pdu(rdpCore* core, wStream* s);
// A PDU out of the connection sequence's order, the stream behind the MCS header: flow PDUs,
// data PDUs; anything else fails.
bool rdp_incoming_stray_pdu(rdpCore* core, wStream* s);
// Decrypts and checks the length bytes behind the cursor (the signature first); flags are the PDU's
// security flags. The stream ends at the plain data afterwards.
bool rdp_decrypt(rdpCore* core, wStream* s, uint32_t length, uint16_t flags);
// Whether a server PDU without the encryption flag has to be refused: standard security runs at a
// level that enciphers the server's data too (client-compatible, high or FIPS). A refusal is logged
// and becomes the connection's reason.
bool rdp_plain_pdu_refused(rdpCore* core);
// The stream stands behind the share control header and ends with the data PDU. 0 or -1.
int32_t rdp_recv_data_pdu(rdpCore* core, wStream* s);
bool rdp_incoming_message_pdu(rdpCore* core, wStream* s, uint16_t flags);
