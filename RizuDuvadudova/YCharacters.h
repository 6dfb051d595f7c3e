#pragma once
// ASCII-only, locale-free character functions on UTF-16 code units.

#include "RizuDuvadudova/YTypes.h"

#include <cstddef>
#include <cstdint>

bool YIsPrintableASCII(YUniChar c);
bool YIsLetter(YUniChar c);
bool YIsDigit(YUniChar c);
bool YIsAlphanumeric(YUniChar c);
// Tab, line feed, carriage return and space only.
bool YIsWhitespace(YUniChar c);
bool YIsHexDigit(YUniChar c);
bool YIsDigitInRadix(YUniChar c, int radix);
int YDigitValue(YUniChar c);
bool YIsUpper(YUniChar c);
bool YIsLower(YUniChar c);
YUniChar YToUpper(YUniChar c);
YUniChar YToLower(YUniChar c);
// No validation: other units give meaningless values.
int YHexDigitValue(YUniChar c);
uint8_t YHexPairToByte(YUniChar high, YUniChar low);
void YByteToHexUTF16(uint8_t byte, YUniChar* output, bool upper);
size_t YUTF16LengthBounded(const YUniChar* units, size_t maximum);
