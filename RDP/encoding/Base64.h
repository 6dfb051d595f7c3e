#pragma once
// RFC 4648 Base64 (the standard alphabet, "=" padding) of the gateway and authentication code.

#include "RDP/portability/WinTypes.h"

// A new NUL-terminated text (the caller frees it with free): four characters per started group of
// three bytes, padded with "=". Null when the length is negative or memory runs out.
char* crypto_base64_encode(const unsigned char* data, int length);

// Decodes a text whose length is a multiple of 4 into a new buffer (the caller frees it) and its
// length. Decoding stops early at a group that starts with a NUL. The out buffer is null (and the
// length 0) for a length that is not a multiple of 4, an empty text, a character outside the
// alphabet, a pad anywhere but the end of the last group, or a pad in the third place followed by
// a character in the fourth.
void crypto_base64_decode(const char* text, int length, unsigned char** data, int* data_length);
