#pragma once
// The variable-length fields of drdynvc PDUs: a 2-bit code gives 1, 2 or 4 bytes (little-endian).

#include "RDP/portability/wStream.h"

#include <cstdint>

// The bytes a length code stands for on reading: codes above 1 read 4.
inline uint32_t rdpDynVCFieldBytes(uint8_t code)
{
    return code == 0 ? 1 : code == 1 ? 2 : 4;
}

// The shortest code that holds the value.
inline uint8_t rdpDynVCFieldCode(uint32_t value)
{
    return value <= 0xFF ? 0 : value <= 0xFFFF ? 1 : 2;
}

// Reads a field of that code; false (nothing read) when the stream is too short.
inline bool rdpDynVCReadField(wStream* s, uint8_t code, uint32_t* value)
{
    const uint32_t bytes = rdpDynVCFieldBytes(code);
    if (!ws_has(s, bytes)) return false;
    *value = bytes == 1 ? ws_get_u8(s) : bytes == 2 ? ws_get_u16(s) : ws_get_u32(s);
    return true;
}

// Writes the value in the form of its code (the room is the caller's).
inline void rdpDynVCWriteField(wStream* s, uint8_t code, uint32_t value)
{
    if (code == 0)
        ws_put_u8(s, uint8_t(value));
    else if (code == 1)
        ws_put_u16(s, uint16_t(value));
    else
        ws_put_u32(s, value);
}
