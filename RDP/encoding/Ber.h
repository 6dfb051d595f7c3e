#pragma once
// ASN.1 basic encoding (X.690) primitives of the MCS connect PDUs and the CredSSP request, over a
// byte stream.
//
// Readers answer TRUE or FALSE, check the remaining data before every read and leave the position
// where it was when they fail. Writers do not check capacity: callers size the stream first, often
// with the sizeof functions. Lengths are written in one byte below 128, as 0x81 and one byte up to
// 255, and as 0x82 and 16 bits big-endian above; readers accept exactly these three forms.

#include "RDP/portability/WinTypes.h"
#include "RDP/portability/wStream.h"

enum : unsigned char {
    BER_TAG_BOOLEAN = 0x01,
    BER_TAG_INTEGER = 0x02,
    BER_TAG_BIT_STRING = 0x03,
    BER_TAG_OCTET_STRING = 0x04,
    BER_TAG_ENUMERATED = 0x0A,
    BER_TAG_SEQUENCE = 0x10,
    BER_TAG_SEQUENCE_OF = 0x10,
};
inline constexpr signed char BER_CONSTRUCT = 1;
inline constexpr signed char BER_PRIMITIVE = 0;

BOOL ber_read_length(wStream* s, int* length);
int ber_write_length(wStream* s, int length); // the bytes written: 1, 2 or 3
int _ber_sizeof_length(int length);

// (tag & 0x1F), with 0x20 when constructed.
BOOL ber_read_universal_tag(wStream* s, unsigned char tag, signed char pc);
int ber_write_universal_tag(wStream* s, unsigned char tag, signed char pc);

// 0x60 | tag for tags up to 30, else 0x7F and the tag; then the length.
BOOL ber_read_application_tag(wStream* s, unsigned char tag, int* length);
void ber_write_application_tag(wStream* s, unsigned char tag, int length);

// 0x80 | tag, or 0xA0 | tag when constructed; then the length.
BOOL ber_read_contextual_tag(wStream* s, unsigned char tag, int* length, signed char pc);
int ber_write_contextual_tag(wStream* s, unsigned char tag, int length, signed char pc);
int ber_sizeof_contextual_tag(int length);

BOOL ber_read_sequence_tag(wStream* s, int* length);
int ber_write_sequence_tag(wStream* s, int length);
int ber_sizeof_sequence(int length);     // tag, length and content
int ber_sizeof_sequence_tag(int length); // tag and length

// 0x0A 0x01 value; the reader answers TRUE only when the value is below count.
BOOL ber_read_enumerated(wStream* s, unsigned char* enumerated, unsigned char count);
void ber_write_enumerated(wStream* s, unsigned char enumerated, unsigned char count);

// 0x03, the length, then the unused-bits count into padding.
BOOL ber_read_bit_string(wStream* s, int* length, unsigned char* padding);

int ber_write_octet_string(wStream* s, const unsigned char* oct_str, int length); // total written
BOOL ber_read_octet_string_tag(wStream* s, int* length);
int ber_write_octet_string_tag(wStream* s, int length);
int ber_sizeof_octet_string(int length);

// 0x01 0x01 then 0xFF for a value of 1, else 0x00; the reader takes any non-zero byte as TRUE.
BOOL ber_read_BOOL(wStream* s, signed char* value);
void ber_write_BOOL(wStream* s, signed char value);

// An unsigned value in the fewest of 1 to 4 content bytes that keep its top bit clear, except
// that 4 bytes are written from 0x800000 on. The reader takes content lengths 1 to 4; with a null
// out place it skips the content. Other lengths are reported on standard error and fail.
BOOL ber_read_integer(wStream* s, unsigned int* value);
int ber_write_integer(wStream* s, unsigned int value);
int ber_sizeof_integer(unsigned int value);
BOOL ber_read_integer_length(wStream* s, int* length);
