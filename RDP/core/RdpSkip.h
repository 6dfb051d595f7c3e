#pragma once
// Steps over `n` bytes of a received PDU; false, with the stream left alone, when fewer remain.

#include "RDP/portability/wStream.h"

#include <cstdint>

inline bool rdp_skip(wStream* s, uint64_t n)
{
    if (!ws_has(s, n)) return false;
    ws_advance(s, n);
    return true;
}
