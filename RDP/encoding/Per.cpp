/*
 * Reads and writes small PER fields at a stream's current position. Readers test for the bytes
 * they need before taking them; those that start with a length determinant save the position
 * first, because per_read_length has already moved it when the length turns out unusable, and go
 * back to it on that failure. A mismatch found after the content was read leaves the content
 * consumed. Writers return TRUE throughout, so their result carries no information about capacity.
 */
#include "RDP/encoding/Per.h"

BOOL per_read_length(wStream* s, unsigned short* length)
{
    if (!ws_has(s, 1)) return FALSE;
    // Only peeks, so a first byte that announces a second one can still be refused without moving.
    // The bytes 92 34 are then taken together and masked to 0x1234.
    const uint8_t first = ws_peek_u8(s);
    if (first & 0x80) {
        if (!ws_has(s, 2)) return FALSE;
        *length = uint16_t(ws_get_u16_be(s) & 0x7FFF);
    } else {
        *length = ws_get_u8(s);
    }
    return TRUE;
}

BOOL per_write_length(wStream* s, int length)
{
    // 127 is the last value to fit one byte; 128 becomes 0x8080, the top bit marking the two-byte
    // form.
    if (length > 0x7F)
        ws_put_u16_be(s, uint16_t(length | 0x8000));
    else
        ws_put_u8(s, uint8_t(length));
    return TRUE;
}

static BOOL readByte(wStream* s, unsigned char* value)
{
    if (!ws_has(s, 1)) return FALSE;
    *value = ws_get_u8(s);
    return TRUE;
}

static BOOL writeByte(wStream* s, unsigned char value)
{
    ws_put_u8(s, value);
    return TRUE;
}

BOOL per_read_choice(wStream* s, unsigned char* choice)
{
    return readByte(s, choice);
}
BOOL per_write_choice(wStream* s, unsigned char choice)
{
    return writeByte(s, choice);
}
BOOL per_read_selection(wStream* s, unsigned char* selection)
{
    return readByte(s, selection);
}
BOOL per_write_selection(wStream* s, unsigned char selection)
{
    return writeByte(s, selection);
}
BOOL per_read_number_of_sets(wStream* s, unsigned char* number)
{
    return readByte(s, number);
}
BOOL per_write_number_of_sets(wStream* s, unsigned char number)
{
    return writeByte(s, number);
}

BOOL per_read_padding(wStream* s, int count)
{
    // Must precede the cast below, which would turn a negative count into a huge unsigned one.
    if (count <= 0) return TRUE;
    if (!ws_has(s, uint64_t(count))) return FALSE;
    ws_advance(s, uint64_t(count));
    return TRUE;
}

BOOL per_write_padding(wStream* s, int count)
{
    if (count > 0) ws_put_zeros(s, uint64_t(count));
    return TRUE;
}

BOOL per_read_integer(wStream* s, unsigned int* integer)
{
    const uint64_t start = ws_position(s);
    unsigned short length = 0;
    if (!per_read_length(s, &length)) return FALSE;
    // A length of 4, which per_write_integer uses above 0xFFFF, is refused here, and the rewind
    // also gives back the length byte.
    if ((length != 1 && length != 2) || !ws_has(s, length)) {
        ws_move_to(s, start);
        return FALSE;
    }
    *integer = length == 1 ? ws_get_u8(s) : ws_get_u16_be(s);
    return TRUE;
}

BOOL per_write_integer(wStream* s, unsigned int integer)
{
    if (integer <= 0xFF) {
        per_write_length(s, 1);
        ws_put_u8(s, uint8_t(integer));
    } else if (integer <= 0xFFFF) {
        per_write_length(s, 2);
        ws_put_u16_be(s, uint16_t(integer));
    } else {
        per_write_length(s, 4);
        ws_put_u32_be(s, integer);
    }
    return TRUE;
}

BOOL per_read_integer16(wStream* s, unsigned short* integer, unsigned short min)
{
    if (!ws_has(s, 2)) return FALSE;
    // Added in 32 bits so that the overflow is visible: 0xFFFF with a min of 2 gives 65537 and is
    // refused, with the two bytes already consumed.
    const uint32_t value = uint32_t(ws_get_u16_be(s)) + min;
    if (value > 0xFFFF) return FALSE;
    *integer = uint16_t(value);
    return TRUE;
}

BOOL per_write_integer16(wStream* s, unsigned short integer, unsigned short min)
{
    ws_put_u16_be(s, uint16_t(integer - min));
    return TRUE;
}

BOOL per_read_enumerated(wStream* s, unsigned char* enumerated, unsigned char count)
{
    if (!ws_has(s, 1)) return FALSE;
    *enumerated = ws_get_u8(s);
    // The byte is stored even when it is out of range, so callers must check the result before
    // using it.
    return *enumerated < count;
}

BOOL per_write_enumerated(wStream* s, unsigned char enumerated, unsigned char)
{
    ws_put_u8(s, enumerated);
    return TRUE;
}

BOOL per_read_object_identifier(wStream* s, const unsigned char oid[6])
{
    const uint64_t start = ws_position(s);
    unsigned short length = 0;
    if (!per_read_length(s, &length)) return FALSE;
    if (length != 5 || !ws_has(s, 5)) {
        ws_move_to(s, start);
        return FALSE;
    }
    unsigned char arcs[6];
    const uint8_t first = ws_get_u8(s);
    arcs[0] = first >> 4;
    arcs[1] = first & 0x0F;
    for (int i = 2; i < 6; ++i)
        arcs[i] = ws_get_u8(s);
    // Compared only after the last arc is read, so a different identifier is skipped as a whole
    // and the stream stands behind it.
    for (int i = 0; i < 6; ++i)
        if (arcs[i] != oid[i]) return FALSE;
    return TRUE;
}

BOOL per_write_object_identifier(wStream* s, const unsigned char oid[6])
{
    per_write_length(s, 5);
    ws_put_u8(s, uint8_t((oid[0] << 4) | (oid[1] & 0x0F)));
    for (int i = 2; i < 6; ++i)
        ws_put_u8(s, oid[i]);
    return TRUE;
}

BOOL per_read_octet_string(wStream* s, const unsigned char* oct_str, int length, int min)
{
    const uint64_t start = ws_position(s);
    unsigned short encoded = 0;
    if (!per_read_length(s, &encoded)) return FALSE;
    // With min 4, an encoded 0 stands for 4 bytes. The test for a negative length comes before the
    // cast to unsigned in ws_has.
    if (int(encoded) + min != length || length < 0 || !ws_has(s, uint64_t(length))) {
        ws_move_to(s, start);
        return FALSE;
    }
    // Keeps the start of the string, since the comparison happens in place after the stream has
    // moved past it.
    const uint8_t* bytes = s->cursor;
    ws_advance(s, uint64_t(length));
    return length == 0 || memcmp(bytes, oct_str, size_t(length)) == 0;
}

static int lengthValue(int length, int min)
{
    return length - min >= 0 ? length - min : min;
}

BOOL per_write_octet_string(wStream* s, const unsigned char* oct_str, int length, int min)
{
    per_write_length(s, lengthValue(length, min));
    ws_put_bytes(s, oct_str, uint64_t(length > 0 ? length : 0));
    return TRUE;
}

BOOL per_read_numeric_string(wStream* s, int min)
{
    const uint64_t start = ws_position(s);
    unsigned short encoded = 0;
    if (!per_read_length(s, &encoded)) return FALSE;
    // Rounds up to whole bytes: an encoded 6 with min 1 means 7 digits, hence (1 + 6 + 1) / 2 = 4
    // bytes. A negative min can make the sum negative, which is checked before the cast.
    const int64_t bytes = (int64_t(min) + encoded + 1) / 2;
    if (bytes < 0 || !ws_has(s, uint64_t(bytes))) {
        ws_move_to(s, start);
        return FALSE;
    }
    ws_advance(s, uint64_t(bytes));
    return TRUE;
}

BOOL per_write_numeric_string(wStream* s, const unsigned char* num_str, int length, int min)
{
    per_write_length(s, lengthValue(length, min));
    for (int i = 0; i < length; i += 2) {
        const uint8_t high = uint8_t((num_str[i] - '0') % 10);
        // An odd digit count leaves the last low nibble zero: "1234567" ends in the byte 0x70.
        const uint8_t low = i + 1 < length ? uint8_t(((num_str[i + 1] - '0') % 10) & 0x0F) : 0;
        ws_put_u8(s, uint8_t((high << 4) | low));
    }
    return TRUE;
}
