#pragma once
// Byte encodings of text: decoding bytes into UTF-16 units and encoding units into bytes for the
// encoding identifiers of YString.h. UTF-8, UTF-16 and UTF-32 are done here; ASCII, Windows-1251
// and Mac Roman (every identifier not otherwise known) go through ICU.

#include "RizuDuvadudova/YString.h"

#include <cstddef>
#include <string>

// True for identifier 10 only: decoding reads a byte-order mark and C-string conversion writes one.
bool YStringEncodingIsExternalRepresentation(YStringEncoding encoding);

// Appends the decoded units to `out`; false (and `out` unchanged) when the bytes are invalid.
bool YStringDecodeBytes(const void* bytes, size_t length, YStringEncoding encoding, std::u16string& out);

// Appends the encoded bytes to `out`. Identifier 10 with `withByteOrderMark` writes the mark and
// the units in host order, without it big-endian units; false (and `out` unchanged) when a character cannot
// be represented.
bool YStringEncodeUnits(const YUniChar* units, size_t count, YStringEncoding encoding, bool withByteOrderMark,
                        std::string& out);
