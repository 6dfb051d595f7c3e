/*
 * Reads and writes BER tags, lengths and simple values on a wStream. Readers return FALSE with the
 * position where it was, so a caller can test for an optional element and then try another; they
 * do this by peeking before they advance or through Restore. Most tagged elements go through
 * readTagAndLength and ber_read_length, while the writers build on ber_write_length. The sizeof
 * functions give the sizes in advance, as an outer length is written before its contents.
 */
#include "RDP/encoding/Ber.h"
#include "RDP/portability/WinLog.h"

#include <cstdio>

namespace {

// Puts the position back when a reader fails.
class Restore {
public:
    // The position is taken here, so the object has to be created before the first read it should
    // undo.
    explicit Restore(wStream* s) : stream(s), start(ws_position(s)) {}
    BOOL fail()
    {
        ws_move_to(stream, start);
        return FALSE;
    }

private:
    wStream* stream;
    uint64_t start;
};

BOOL readTagByte(wStream* s, uint8_t expected)
{
    // Peeks first, so a different tag stays in the stream for the next attempt.
    if (!ws_has(s, 1) || ws_peek_u8(s) != expected) return FALSE;
    ws_advance(s, 1);
    return TRUE;
}

uint8_t universalTag(unsigned char tag, signed char pc)
{
    // The low five bits hold the tag number and 0x20 marks a constructed value: number 0x10 with
    // pc set gives 0x30.
    return uint8_t((tag & 0x1F) | (pc ? 0x20 : 0));
}

// A tag byte and a length, the position put back when either fails.
BOOL readTagAndLength(wStream* s, uint8_t tag, int* length)
{
    Restore restore(s);
    if (!readTagByte(s, tag) || !ber_read_length(s, length)) return restore.fail();
    return TRUE;
}

} // namespace

// The result is not compared with the bytes left in the stream; callers must check that before
// reading the contents.
BOOL ber_read_length(wStream* s, int* length)
{
    if (!ws_has(s, 1)) return FALSE;
    const uint8_t first = ws_peek_u8(s);
    if (first < 0x80) {
        *length = ws_get_u8(s);
        return TRUE;
    }
    // The low bits count the length bytes that follow: 82 01 F4 means 500. The indefinite form
    // 0x80 gives 0 here and is refused, as are more than two bytes. The position has not moved
    // yet, hence the 1 + in the check.
    const int bytes = first & 0x7F;
    if ((bytes != 1 && bytes != 2) || !ws_has(s, 1 + uint64_t(bytes))) return FALSE;
    ws_advance(s, 1);
    *length = bytes == 1 ? ws_get_u8(s) : ws_get_u16_be(s);
    return TRUE;
}

int ber_write_length(wStream* s, int length)
{
    // Two length bytes are the widest form written, so length must lie between 0 and 0xFFFF. 100
    // is written as 64, 200 as 81 C8 and 500 as 82 01 F4.
    if (length > 0xFF) {
        ws_put_u8(s, 0x82);
        ws_put_u16_be(s, uint16_t(length));
        return 3;
    }
    if (length > 0x7F) {
        ws_put_u8(s, 0x81);
        ws_put_u8(s, uint8_t(length));
        return 2;
    }
    ws_put_u8(s, uint8_t(length));
    return 1;
}

// The limits must stay the same as in ber_write_length, or sizes computed in advance will not
// match what is written.
int _ber_sizeof_length(int length)
{
    return length > 0xFF ? 3 : length > 0x7F ? 2 : 1;
}

BOOL ber_read_universal_tag(wStream* s, unsigned char tag, signed char pc)
{
    return readTagByte(s, universalTag(tag, pc));
}

int ber_write_universal_tag(wStream* s, unsigned char tag, signed char pc)
{
    ws_put_u8(s, universalTag(tag, pc));
    return 1;
}

BOOL ber_read_application_tag(wStream* s, unsigned char tag, int* length)
{
    // Five bits hold numbers up to 30, as 31 announces that the number follows in its own byte.
    // Tag 3 is thus 63, and tag 101 is 7F 65.
    if (tag <= 30) return readTagAndLength(s, uint8_t(0x60 | tag), length);
    Restore restore(s);
    if (!readTagByte(s, 0x7F) || !readTagByte(s, tag) || !ber_read_length(s, length)) return restore.fail();
    return TRUE;
}

void ber_write_application_tag(wStream* s, unsigned char tag, int length)
{
    if (tag <= 30) {
        ws_put_u8(s, uint8_t(0x60 | tag));
    } else {
        ws_put_u8(s, 0x7F);
        ws_put_u8(s, tag);
    }
    ber_write_length(s, length);
}

static uint8_t contextualTag(unsigned char tag, signed char pc)
{
    // Tag 1 becomes A1 when constructed and 81 when primitive.
    return uint8_t((pc ? 0xA0 : 0x80) | (tag & 0x1F));
}

BOOL ber_read_contextual_tag(wStream* s, unsigned char tag, int* length, signed char pc)
{
    return readTagAndLength(s, contextualTag(tag, pc), length);
}

int ber_write_contextual_tag(wStream* s, unsigned char tag, int length, signed char pc)
{
    ws_put_u8(s, contextualTag(tag, pc));
    return 1 + ber_write_length(s, length);
}

int ber_sizeof_contextual_tag(int length)
{
    return 1 + _ber_sizeof_length(length);
}

BOOL ber_read_sequence_tag(wStream* s, int* length)
{
    return readTagAndLength(s, universalTag(BER_TAG_SEQUENCE, BER_CONSTRUCT), length);
}

int ber_write_sequence_tag(wStream* s, int length)
{
    ws_put_u8(s, universalTag(BER_TAG_SEQUENCE, BER_CONSTRUCT));
    return 1 + ber_write_length(s, length);
}

// Counts the contents too, unlike ber_sizeof_sequence_tag, which gives the header alone.
int ber_sizeof_sequence(int length)
{
    return 1 + _ber_sizeof_length(length) + length;
}
int ber_sizeof_sequence_tag(int length)
{
    return 1 + _ber_sizeof_length(length);
}

BOOL ber_read_enumerated(wStream* s, unsigned char* enumerated, unsigned char count)
{
    // readTagAndLength undoes only its own failures; this one also returns to the tag when the
    // contents are refused.
    Restore restore(s);
    int length = 0;
    if (!readTagAndLength(s, BER_TAG_ENUMERATED, &length) || length != 1 || !ws_has(s, 1))
        return restore.fail();
    const uint8_t value = ws_get_u8(s);
    // count is the number of allowed values, so 3 admits 0 to 2.
    if (value >= count) return restore.fail();
    *enumerated = value;
    return TRUE;
}

void ber_write_enumerated(wStream* s, unsigned char enumerated, unsigned char)
{
    ws_put_u8(s, BER_TAG_ENUMERATED);
    ber_write_length(s, 1);
    ws_put_u8(s, enumerated);
}

BOOL ber_read_bit_string(wStream* s, int* length, unsigned char* padding)
{
    Restore restore(s);
    int bitLength = 0;
    // The length handed out still counts the byte of unused bits consumed here, so one byte less
    // remains to be read.
    if (!readTagAndLength(s, BER_TAG_BIT_STRING, &bitLength) || !ws_has(s, 1)) return restore.fail();
    *length = bitLength;
    *padding = ws_get_u8(s);
    return TRUE;
}

int ber_write_octet_string(wStream* s, const unsigned char* oct_str, int length)
{
    const int header = ber_write_octet_string_tag(s, length);
    ws_put_bytes(s, oct_str, uint64_t(length));
    return header + length;
}

BOOL ber_read_octet_string_tag(wStream* s, int* length)
{
    return readTagAndLength(s, BER_TAG_OCTET_STRING, length);
}

int ber_write_octet_string_tag(wStream* s, int length)
{
    ws_put_u8(s, BER_TAG_OCTET_STRING);
    return 1 + ber_write_length(s, length);
}

int ber_sizeof_octet_string(int length)
{
    return 1 + _ber_sizeof_length(length) + length;
}

BOOL ber_read_BOOL(wStream* s, signed char* value)
{
    Restore restore(s);
    int length = 0;
    if (!readTagAndLength(s, BER_TAG_BOOLEAN, &length) || length != 1 || !ws_has(s, 1)) return restore.fail();
    *value = ws_get_u8(s) ? TRUE : FALSE;
    return TRUE;
}

void ber_write_BOOL(wStream* s, signed char value)
{
    ws_put_u8(s, BER_TAG_BOOLEAN);
    ber_write_length(s, 1);
    ws_put_u8(s, value == TRUE ? 0xFF : 0x00);
}

BOOL ber_read_integer(wStream* s, unsigned int* value)
{
    Restore restore(s);
    int length = 0;
    if (!ber_read_integer_length(s, &length) || !ws_has(s, uint64_t(length))) return restore.fail();
    // A null value skips the integer, whatever its length, before the limits below apply.
    if (!value) {
        ws_advance(s, uint64_t(length));
        return TRUE;
    }
    if (length == 8) {
        wpl_log("hrdp.encoding", kYLogLevelDebug, "%s: should implement reading an 8 bytes integer\n", "ber_read_integer");
        return restore.fail();
    }
    if (length < 1 || length > 4) {
        wpl_log("hrdp.encoding", kYLogLevelDebug, "%s: should implement reading an integer with length=%d\n", "ber_read_integer",
                length);
        return restore.fail();
    }
    // Bytes are gathered from the highest down without sign extension: 01 00 01 gives 65537 and 00
    // 80 gives 128.
    unsigned int result = 0;
    for (int i = 0; i < length; ++i)
        result = (result << 8) | ws_get_u8(s);
    *value = result;
    return TRUE;
}

static int integerContentLength(unsigned int value)
{
    // BER integers are signed, so a leading zero byte keeps the top bit clear: 127 takes one byte,
    // but 128 is written as 00 80.
    return value < 0x80 ? 1 : value < 0x8000 ? 2 : value < 0x800000 ? 3 : 4;
}

int ber_write_integer(wStream* s, unsigned int value)
{
    const int length = integerContentLength(value);
    ws_put_u8(s, BER_TAG_INTEGER);
    ber_write_length(s, length);
    for (int i = length - 1; i >= 0; --i)
        ws_put_u8(s, uint8_t(value >> (8 * i)));
    // The contents take at most 4 bytes, so the length fits one byte and the header is always 2.
    return 2 + length;
}

int ber_sizeof_integer(unsigned int value)
{
    return 2 + integerContentLength(value);
}

BOOL ber_read_integer_length(wStream* s, int* length)
{
    // Leaves the position at the first content byte, which the caller still has to read.
    return readTagAndLength(s, BER_TAG_INTEGER, length);
}
