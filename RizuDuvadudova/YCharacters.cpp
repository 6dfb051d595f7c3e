/*
 * Classifies and converts single units by plain range comparisons, so units above 126 fail every
 * test and pass through the case conversions unchanged. YDigitValue reports a foreign unit as -1,
 * while the hex converters expect units that YIsHexDigit accepts.
 */
#include "RizuDuvadudova/YCharacters.h"

bool YIsPrintableASCII(YUniChar c) { return c >= 32 && c <= 126; }
bool YIsUpper(YUniChar c) { return c >= 'A' && c <= 'Z'; }
bool YIsLower(YUniChar c) { return c >= 'a' && c <= 'z'; }
bool YIsLetter(YUniChar c) { return YIsUpper(c) || YIsLower(c); }
bool YIsDigit(YUniChar c) { return c >= '0' && c <= '9'; }
bool YIsAlphanumeric(YUniChar c) { return YIsLetter(c) || YIsDigit(c); }
bool YIsWhitespace(YUniChar c) { return c == 9 || c == 10 || c == 13 || c == 32; }
bool YIsHexDigit(YUniChar c) { return YIsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Letters of either case count on past F, up to 35 for Z.
int YDigitValue(YUniChar c)
{
    if (YIsDigit(c)) return c - '0';
    if (YIsLower(c)) return c - 'a' + 10;
    if (YIsUpper(c)) return c - 'A' + 10;
    return -1;
}

bool YIsDigitInRadix(YUniChar c, int radix)
{
    if (YIsDigit(c)) return true;
    // In radix 16, 'f' is 15 and passes; 'g' is 16 and fails.
    return YIsLetter(c) && YDigitValue(c) < radix;
}

YUniChar YToUpper(YUniChar c) { return YIsLower(c) ? YUniChar(c - 'a' + 'A') : c; }
YUniChar YToLower(YUniChar c) { return YIsUpper(c) ? YUniChar(c - 'A' + 'a') : c; }

int YHexDigitValue(YUniChar c)
{
    // The order of the tests relies on ASCII placing digits before capitals before small letters.
    if (c <= '9') return c - '0';
    if (c >= 'a') return c - 'a' + 10;
    return c - 'A' + 10;
}

uint8_t YHexPairToByte(YUniChar high, YUniChar low)
{
    return uint8_t((YHexDigitValue(high) << 4) | YHexDigitValue(low));
}

// Writes exactly two units and no terminator: 74 gives "4a" or "4A".
void YByteToHexUTF16(uint8_t byte, YUniChar* output, bool upper)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    output[0] = YUniChar(digits[byte >> 4]);
    output[1] = YUniChar(digits[byte & 15]);
}

// Answers maximum when no zero comes earlier; the bound is tested before each read, so
// units[maximum] is never touched.
size_t YUTF16LengthBounded(const YUniChar* units, size_t maximum)
{
    size_t n = 0;
    while (n < maximum && units[n] != 0) ++n;
    return n;
}
