#pragma once
// The DER writers of the CredSSP and certificate code, and the sizes of what they write. Lengths
// take the same three forms as BER's (Ber.h), which for these lengths are also DER's.

#include "RDP/portability/WinTypes.h"
#include "RDP/portability/wStream.h"

int der_write_length(wStream* s, int length); // the bytes written: 1, 2 or 3
int _der_skip_length(int length);
// The content length of an element of the given total size (the total minus its tag and length).
int der_get_content_length(int length);
int der_skip_contextual_tag(int length);
int der_skip_sequence_tag(int length);
int der_skip_octet_string(int length);
int der_write_universal_tag(wStream* s, unsigned char tag, signed char pc);
int der_write_contextual_tag(wStream* s, unsigned char tag, int length, signed char pc);
int der_write_octet_string(wStream* s, const unsigned char* oct_str, int length);
int der_write_sequence_tag(wStream* s, int length);
