#pragma once
// The fast-path output header: one byte of security flags (bits 6-7), update count (bits 2-5) and
// action (bits 0-1), then the whole PDU's length as a PER length of one byte below 0x80, else two
// bytes with the high bit of the first cleared.

#include "RDP/portability/wStream.h"

#include <cstdint>

// What the header reader keeps of the fast-path object's state.
struct rdpFastPath {
    uint8_t securityFlags; // 2 bits
    uint8_t updateCount;   // 4 bits
};

// The PDU length the header announces (the position behind the header); 0 when it is cut short.
uint16_t fastpath_frame_length(wStream* s);
// Reads the header (keeping flags and count when a state is given); the out length is the PDU
// length minus the header. False when the length cannot be read.
bool fastpath_get_header(rdpFastPath* fastpath, wStream* s, uint16_t* length);
