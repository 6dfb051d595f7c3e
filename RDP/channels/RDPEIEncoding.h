#pragma once
// The variable-length integers of the multitouch channel: the two-byte, four-byte and
// eight-byte forms, signed and unsigned. Each writer answers false, writing nothing, for a value
// beyond its form's largest; the stream has room for the form's largest length.

#include "RDP/portability/wStream.h"

#include <cstdint>

bool rdpei_write_2byte_unsigned(wStream* s, uint32_t value);
bool rdpei_write_2byte_signed(wStream* s, int32_t value);
bool rdpei_write_4byte_unsigned(wStream* s, uint32_t value);
bool rdpei_write_4byte_signed(wStream* s, int32_t value);
bool rdpei_write_8byte_unsigned(wStream* s, uint64_t value);
