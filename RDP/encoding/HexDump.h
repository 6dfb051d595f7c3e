#pragma once
// Bytes as hexadecimal, for diagnostics.

#include "RDP/portability/WinTypes.h"

#include <cstddef>

// Logs the bytes at debug level under the tag "hrdp.hexdump" (only the logging options show them),
// 16 a record: the offset ("%04x "), each byte ("%02x "), three spaces for each byte a short last
// row lacks, and the bytes as characters ('.' for any outside 0x20..0x7E).
void wpl_HexDump(const BYTE* data, size_t length);

// A new NUL-terminated text (the caller frees it) of upper-case digits, two a byte, each pair
// followed by a space when asked; null when memory runs out.
char* wpl_BinToHexString(const BYTE* data, size_t length, BOOL space);
