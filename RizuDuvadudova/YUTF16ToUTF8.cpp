/*
 * Turns UTF-16 units into UTF-8 bytes, one code point at a time, and reads a sequence length off a
 * UTF-8 lead byte. The converter writes ASCII itself and hands other code points to the encoder,
 * which appends at the running length they share. It stops at the first unit it can't encode but
 * still reports how far it got.
 */
#include "RizuDuvadudova/YUTF16ToUTF8.h"

void YUTF8EncodeCodePoint(uint32_t codePoint, uint8_t* output, uint64_t* length)
{
    uint8_t* out = output + *length;
    if (codePoint < 0x80) {
        out[0] = static_cast<uint8_t>(codePoint);
        *length += 1;
    } else if (codePoint < 0x800) {
        // U+00E9 shows the split: its top bits are 3, giving C3, and its low six bits are 0x29,
        // giving A9.
        out[0] = static_cast<uint8_t>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
        *length += 2;
    } else if (codePoint < 0x10000) {
        out[0] = static_cast<uint8_t>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
        *length += 3;
    } else {
        // Values above U+10FFFF never reach here; they are cut to the four-byte form.
        out[0] = static_cast<uint8_t>(0xF0 | ((codePoint >> 18) & 0x07));
        out[1] = static_cast<uint8_t>(0x80 | ((codePoint >> 12) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
        out[3] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
        *length += 4;
    }
}

bool YUTF16ToUTF8(uint8_t* output, const YUniChar* units, uint64_t count, uint64_t* consumed,
                  uint64_t* produced, bool allowNonASCII)
{
    uint64_t i = 0;
    uint64_t length = 0;
    bool complete = true;
    while (i < count) {
        const YUniChar unit = units[i];
        if (unit <= 0x7F) {
            output[length++] = static_cast<uint8_t>(unit);
            ++i;
            continue;
        }
        if (!allowNonASCII) {
            complete = false;
            break;
        }
        if (!YIsHighSurrogate(unit) && !YIsLowSurrogate(unit)) {
            YUTF8EncodeCodePoint(unit, output, &length);
            ++i;
            continue;
        }
        // The index test comes before the read of the second unit, so a high surrogate at the very
        // end stops the loop instead of reading on. `consumed` then points at it, and a caller
        // working in pieces can pass it again with the units that follow.
        if (YIsHighSurrogate(unit) && i + 1 < count && YIsLowSurrogate(units[i + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The pair takes four bytes,
            // within the room for three per unit.
            const uint32_t codePoint = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                                       (static_cast<uint32_t>(units[i + 1]) - 0xDC00);
            YUTF8EncodeCodePoint(codePoint, output, &length);
            i += 2;
            continue;
        }
        complete = false;
        break;
    }
    if (consumed) *consumed = i;
    if (produced) *produced = length;
    return complete;
}

// Looks at the lead byte alone, so a length doesn't mean the sequence is valid: C0 gives 2 and F8
// gives 5, yet the decoders in YUTF8.cpp refuse both.
int32_t YUTF8SequenceLength(uint8_t leadByte)
{
    if (leadByte < 0x80) return 1;
    if (leadByte < 0xC0) return -1;
    if (leadByte < 0xE0) return 2;
    if (leadByte < 0xF0) return 3;
    if (leadByte < 0xF8) return 4;
    if (leadByte < 0xFC) return 5;
    if (leadByte < 0xFE) return 6;
    return -1;
}
