/*
 * Reads and writes tagged elements on a stream for callers that choose between BER and DER
 * lengths. The readers hand over to the BER readers. Most writers put the tag down themselves and
 * pass the length to er_write_length, where the flag picks the form. Those that return an int
 * answer the bytes written, so that callers can add up nested sizes.
 */
#include "RDP/encoding/Er.h"

#include "RDP/encoding/Ber.h"
#include "RDP/encoding/Der.h"

BOOL er_read_length(wStream* s, int* length)
{
    return ber_read_length(s, length);
}

int er_write_length(wStream* s, int length, signed char flag)
{
    if (flag) return der_write_length(s, length);
    // A length of 200 becomes 82 00 C8 here, while DER would write 81 C8.
    if (length > 0x7F) {
        ws_put_u8(s, 0x82);
        ws_put_u16_be(s, uint16_t(length));
        return 3;
    }
    ws_put_u8(s, uint8_t(length));
    return 1;
}

int _er_skip_length(int length)
{
    return length > 0x7F ? 3 : 1;
}
// An element of content 127 has a total of 129 bytes with its one-byte length.
int er_get_content_length(int length)
{
    // A total of 132 gives content 128, after one tag byte and three length bytes.
    return length > 0x81 ? length - 4 : length - 2;
}

BOOL er_read_universal_tag(wStream* s, unsigned char tag, signed char pc)
{
    return ber_read_universal_tag(s, tag, pc);
}
void er_write_universal_tag(wStream* s, unsigned char tag, signed char pc)
{
    ber_write_universal_tag(s, tag, pc);
}
BOOL er_read_application_tag(wStream* s, unsigned char tag, int* length)
{
    return ber_read_application_tag(s, tag, length);
}

void er_write_application_tag(wStream* s, unsigned char tag, int length, signed char flag)
{
    // Tag numbers up to 30 fit in the low five bits. The value 31 there announces a number in the
    // next byte, so tag 101 is written as 7F 65.
    if (tag <= 30) {
        ws_put_u8(s, uint8_t(0x60 | tag));
    } else {
        ws_put_u8(s, 0x7F);
        ws_put_u8(s, tag);
    }
    er_write_length(s, length, flag);
}

BOOL er_read_contextual_tag(wStream* s, unsigned char tag, int* length, signed char pc)
{
    return ber_read_contextual_tag(s, tag, length, pc);
}

int er_write_contextual_tag(wStream* s, unsigned char tag, int length, signed char pc, signed char flag)
{
    // A set pc marks the element as constructed: tag 1 gives A1 with it and 81 without.
    ws_put_u8(s, uint8_t((pc ? 0xA0 : 0x80) | (tag & 0x1F)));
    return 1 + er_write_length(s, length, flag);
}

int er_skip_contextual_tag(int length)
{
    return 1 + _er_skip_length(length);
}

BOOL er_read_sequence_tag(wStream* s, int* length)
{
    return ber_read_sequence_tag(s, length);
}

int er_write_sequence_tag(wStream* s, int length, signed char flag)
{
    ws_put_u8(s, 0x30);
    return 1 + er_write_length(s, length, flag);
}

// The whole element with its content; er_skip_sequence_tag counts only the header.
int er_skip_sequence(int length)
{
    return 1 + _er_skip_length(length) + length;
}
int er_skip_sequence_tag(int length)
{
    return 1 + _er_skip_length(length);
}

BOOL er_read_enumerated(wStream* s, unsigned char* enumerated, unsigned char count)
{
    return ber_read_enumerated(s, enumerated, count);
}

// The count is ignored. The content is one byte, so the length is one byte under either flag.
void er_write_enumerated(wStream* s, unsigned char enumerated, unsigned char, signed char flag)
{
    ws_put_u8(s, BER_TAG_ENUMERATED);
    er_write_length(s, 1, flag);
    ws_put_u8(s, enumerated);
}

BOOL er_read_bit_string(wStream* s, int* length, unsigned char* padding)
{
    return ber_read_bit_string(s, length, padding);
}

// The length is written as given, and in BER it includes the padding byte written here, so the
// caller has to count that byte.
void er_write_bit_string_tag(wStream* s, int length, unsigned char padding, signed char flag)
{
    ws_put_u8(s, BER_TAG_BIT_STRING);
    er_write_length(s, length, flag);
    ws_put_u8(s, padding);
}

BOOL er_read_octet_string(wStream* s, int* length)
{
    return ber_read_octet_string_tag(s, length);
}

int er_write_octet_string(wStream* s, const unsigned char* oct_str, int length, signed char flag)
{
    const int header = er_write_octet_string_tag(s, length, flag);
    ws_put_bytes(s, oct_str, uint64_t(length));
    return header + length;
}

// Writes only the header; the caller then puts exactly that many content bytes itself.
int er_write_octet_string_tag(wStream* s, int length, signed char flag)
{
    ws_put_u8(s, BER_TAG_OCTET_STRING);
    return 1 + er_write_length(s, length, flag);
}

int er_skip_octet_string(int length)
{
    return 1 + _er_skip_length(length) + length;
}

BOOL er_read_BOOL(wStream* s, signed char* value)
{
    return ber_read_BOOL(s, value);
}
void er_write_BOOL(wStream* s, signed char value)
{
    ber_write_BOOL(s, value);
}

BOOL er_read_integer(wStream* s, unsigned int* value)
{
    return ber_read_integer(s, value);
}

// The top bit of the first content byte is the sign, so 127 takes one byte but 128 takes two, 00
// 80.
static int signedContentLength(int value)
{
    if (value >= -0x80 && value <= 0x7F) return 1;
    if (value >= -0x8000 && value <= 0x7FFF) return 2;
    return 4;
}

int er_write_integer(wStream* s, int value)
{
    const int length = signedContentLength(value);
    ws_put_u8(s, BER_TAG_INTEGER);
    ws_put_u8(s, uint8_t(length));
    // Most significant byte first: -129 has length 2 and is written as FF 7F. The unsigned cast
    // makes the shift independent of the sign.
    for (int i = length - 1; i >= 0; --i)
        ws_put_u8(s, uint8_t(uint32_t(value) >> (8 * i)));
    return 2 + length;
}

// Uses the same length rule as er_write_integer, so the size matches what that writes.
int er_skip_integer(int value)
{
    return 2 + signedContentLength(value);
}

BOOL er_read_integer_length(wStream* s, int* length)
{
    return ber_read_integer_length(s, length);
}
