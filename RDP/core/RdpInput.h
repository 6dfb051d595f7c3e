#pragma once
// The client's keyboard and mouse input: one event per PDU, on the fast path when the server
// accepts fast-path input, else as a slow-path Input data PDU. Each sender answers whether the
// transport took the PDU. Log tag "fastpath".

#include "RDP/portability/wStream.h"

#include <cstdint>

struct rdpCore;

inline constexpr uint16_t kKbdFlagsExtended = 0x0100;
inline constexpr uint16_t kKbdFlagsExtended1 = 0x0200;
inline constexpr uint16_t kKbdFlagsDown = 0x4000;
inline constexpr uint16_t kKbdFlagsRelease = 0x8000;
inline constexpr uint32_t kFastPathInputMaximum = 32767;

struct rdpInputSender {
    rdpCore* core = nullptr;
};

bool input_key_by_scancode(rdpInputSender* input, bool down, uint32_t scancode);
bool input_key_by_unicode(rdpInputSender* input, uint16_t flags, uint16_t code);
bool input_key_event(rdpInputSender* input, uint16_t flags, uint16_t code);
bool input_pointer_event(rdpInputSender* input, uint16_t flags, uint16_t x, uint16_t y);
bool input_pointer_extended_event(rdpInputSender* input, uint16_t flags, uint16_t x, uint16_t y);
bool input_toggle_sync_event(rdpInputSender* input, uint32_t toggleFlags);
bool input_has_fast_path(const rdpInputSender* input);

// The transport's send stream with the header and security room reserved and the event header
// written; the caller writes the event data.
wStream* fastpath_input_pdu_begin(rdpCore* core, uint8_t eventFlags, uint8_t eventCode);
bool fastpath_input_pdu_send(rdpCore* core, wStream* s);
wStream* input_pdu_begin(rdpCore* core, uint16_t messageType);
bool input_pdu_send(rdpCore* core, wStream* s);
