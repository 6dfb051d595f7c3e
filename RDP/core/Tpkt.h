#pragma once
// The outer framing of slow-path traffic: the TPKT header (version 3, reserved, big-endian length
// of the whole PDU) and the X.224 TPDU headers around the negotiation and the MCS PDUs.
//
// The TPKT readers do not check the remaining length (callers have at least 4 bytes, or a whole
// PDU); the TPDU readers do, and answer false on a short stream or a wrong code.

#include "RDP/portability/wStream.h"

#include <cstdint>

inline constexpr uint8_t kTpktVersion = 3;
inline constexpr uint32_t kTpktHeaderLength = 4;
inline constexpr uint8_t kX224ConnectionRequest = 0xE0;
inline constexpr uint8_t kX224ConnectionConfirm = 0xD0;
inline constexpr uint8_t kX224Data = 0xF0;
inline constexpr uint8_t kX224DisconnectRequest = 0x80;
inline constexpr uint8_t kX224DataHeaderLength = 3;
inline constexpr uint8_t kX224ConnectionHeaderLength = 7;

bool tpkt_is_header(const wStream* s);
// The length behind a version-3 header (the position then behind the header); 0 otherwise, the
// position unchanged.
uint16_t tpkt_header_length(wStream* s);
void tpkt_put_header(wStream* s, uint16_t length);

bool tpdu_get_header(wStream* s, uint8_t* code, uint8_t* li);
void tpdu_put_header(wStream* s, uint8_t li, uint8_t code);
void tpdu_put_connection_request(wStream* s, uint8_t li);
bool tpdu_get_connection_request(wStream* s, uint8_t* li);
void tpdu_put_connection_confirm(wStream* s, uint8_t li);
// Also needs the variable part (LI minus 6 bytes) to be in the stream.
bool tpdu_get_connection_confirm(wStream* s, uint8_t* li);
void tpdu_put_disconnect_request(wStream* s, uint8_t li);
void tpdu_put_data(wStream* s);
bool tpdu_get_data(wStream* s, uint8_t* li);
