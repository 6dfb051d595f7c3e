#pragma once
// The UTF-8 encoder of the text adapters (UTF-16 in, UTF-8 out) and the sequence-length rule of
// UTF-8 lead bytes.

#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

// The two halves of a UTF-16 surrogate pair.
inline bool YIsHighSurrogate(YUniChar unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool YIsLowSurrogate(YUniChar unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Encodes `count` units into `output` (room for 3 bytes per unit). True when every unit was
// encoded; on failure (a unit above 0x7F without allowNonASCII, a lone or unfinished surrogate)
// it stops at the offending unit. `consumed` and `produced` (each optional) are written in
// either case: the units encoded and the bytes written.
bool YUTF16ToUTF8(uint8_t* output, const YUniChar* units, uint64_t count, uint64_t* consumed,
                  uint64_t* produced, bool allowNonASCII);

// Appends the UTF-8 form of a code point at output + *length and advances *length (1 to 4 bytes).
void YUTF8EncodeCodePoint(uint32_t codePoint, uint8_t* output, uint64_t* length);

// 1 to 6 for a lead byte (its sequence length), -1 for a continuation byte or 0xFE and 0xFF.
int32_t YUTF8SequenceLength(uint8_t leadByte);
