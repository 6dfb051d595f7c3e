#pragma once
// The "ER" family: BER or DER length forms chosen by the last argument of the writers (flag set:
// DER, the shortest form; clear: BER, whose lengths from 128 on always take the three-byte form
// 0x82 and 16 bits). The sizes answered by the skip functions (1 or 3 length bytes) are those of
// the BER form. Readers take every form the BER readers take and, like them, check the remaining
// data and leave the position where it was when they fail.

#include "RDP/portability/WinTypes.h"
#include "RDP/portability/wStream.h"

BOOL er_read_length(wStream* s, int* length);
int er_write_length(wStream* s, int length, signed char flag);
int _er_skip_length(int length);
int er_get_content_length(int length);

BOOL er_read_universal_tag(wStream* s, unsigned char tag, signed char pc);
void er_write_universal_tag(wStream* s, unsigned char tag, signed char pc);
BOOL er_read_application_tag(wStream* s, unsigned char tag, int* length);
void er_write_application_tag(wStream* s, unsigned char tag, int length, signed char flag);
BOOL er_read_contextual_tag(wStream* s, unsigned char tag, int* length, signed char pc);
int er_write_contextual_tag(wStream* s, unsigned char tag, int length, signed char pc, signed char flag);
int er_skip_contextual_tag(int length);

BOOL er_read_sequence_tag(wStream* s, int* length);
int er_write_sequence_tag(wStream* s, int length, signed char flag);
int er_skip_sequence(int length);
int er_skip_sequence_tag(int length);

BOOL er_read_enumerated(wStream* s, unsigned char* enumerated, unsigned char count);
void er_write_enumerated(wStream* s, unsigned char enumerated, unsigned char count, signed char flag);

BOOL er_read_bit_string(wStream* s, int* length, unsigned char* padding);
void er_write_bit_string_tag(wStream* s, int length, unsigned char padding, signed char flag);

// The tag and length of an octet string.
BOOL er_read_octet_string(wStream* s, int* length);
int er_write_octet_string(wStream* s, const unsigned char* oct_str, int length, signed char flag);
int er_write_octet_string_tag(wStream* s, int length, signed char flag);
int er_skip_octet_string(int length);

BOOL er_read_BOOL(wStream* s, signed char* value);
void er_write_BOOL(wStream* s, signed char value);

// The writer takes its value as signed: 1 content byte when it fits in a signed byte, 2 when it
// fits in 16 signed bits, else 4.
BOOL er_read_integer(wStream* s, unsigned int* value);
int er_write_integer(wStream* s, int value);
int er_skip_integer(int value);
BOOL er_read_integer_length(wStream* s, int* length);
