#pragma once
// Aligned PER primitives (X.691) of the MCS domain PDUs, the GCC conference PDUs and the fast-path
// length, over a byte stream.
//
// Readers answer TRUE or FALSE and never read past the stream's data: a reader that fails for
// want of bytes leaves the position where it was. Writers do not check capacity: callers size the
// stream first.

#include "RDP/portability/WinTypes.h"
#include "RDP/portability/wStream.h"

// Length determinant: below 0x80 one byte, else two bytes with bit 15 set (values up to 0x7FFF).
BOOL per_read_length(wStream* s, unsigned short* length);
BOOL per_write_length(wStream* s, int length);

BOOL per_read_choice(wStream* s, unsigned char* choice);
BOOL per_write_choice(wStream* s, unsigned char choice);
BOOL per_read_selection(wStream* s, unsigned char* selection);
BOOL per_write_selection(wStream* s, unsigned char selection);
BOOL per_read_number_of_sets(wStream* s, unsigned char* number);
BOOL per_write_number_of_sets(wStream* s, unsigned char number);

// Skips (reads) or writes count zero bytes; a count of 0 or less does nothing.
BOOL per_read_padding(wStream* s, int count);
BOOL per_write_padding(wStream* s, int count);

// A length determinant, then the value big-endian in 1, 2 or 4 bytes; the reader takes 1 and 2.
BOOL per_read_integer(wStream* s, unsigned int* integer);
BOOL per_write_integer(wStream* s, unsigned int integer);

// A constrained whole number: the value minus the lower bound in two bytes, big-endian. The
// reader fails when the value plus the bound does not fit in 16 bits.
BOOL per_read_integer16(wStream* s, unsigned short* integer, unsigned short min);
BOOL per_write_integer16(wStream* s, unsigned short integer, unsigned short min);

// One byte; the reader answers TRUE only when it is below count (the byte is consumed either way).
BOOL per_read_enumerated(wStream* s, unsigned char* enumerated, unsigned char count);
BOOL per_write_enumerated(wStream* s, unsigned char enumerated, unsigned char count);

// A six-arc identifier: length 5, arcs 0 and 1 in one byte (high and low nibble), arcs 2 to 5.
// The reader consumes the five bytes and answers TRUE only when they name oid.
BOOL per_read_object_identifier(wStream* s, const unsigned char oid[6]);
BOOL per_write_object_identifier(wStream* s, const unsigned char oid[6]);

// The length minus min as a length determinant, then the bytes. The reader consumes the string
// and answers TRUE only when its length and bytes equal the expected ones.
BOOL per_read_octet_string(wStream* s, const unsigned char* oct_str, int length, int min);
BOOL per_write_octet_string(wStream* s, const unsigned char* oct_str, int length, int min);

// The length minus min, then the digits two to a byte (first digit in the high nibble). The
// reader skips the digits.
BOOL per_read_numeric_string(wStream* s, int min);
BOOL per_write_numeric_string(wStream* s, const unsigned char* num_str, int length, int min);
