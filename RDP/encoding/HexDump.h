#pragma once
// Bytes as hexadecimal, for diagnostics.

#include "RDP/portability/WinTypes.h"

#include <cstddef>

// Writes the bytes to standard error, 16 a line: the offset ("%04x "), each byte ("%02x "), three
// spaces for each byte a short last line lacks, the bytes as characters ('.' for any outside
// 0x20..0x7E) and a line feed.
void wpl_HexDump(const BYTE* data, size_t length);

// A new NUL-terminated text (the caller frees it) of upper-case digits, two a byte, each pair
// followed by a space when asked; null when memory runs out.
char* wpl_BinToHexString(const BYTE* data, size_t length, BOOL space);
