#pragma once
// Base64 text of binary data: the standard alphabet with "=" padding and no line breaks.
//
// Decoding is strict: white space and line breaks make the text invalid, as does any character
// outside the alphabet (an "=" anywhere but at the end included).

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YData;
class YMutableData;
class YMutableString;
class YString;

class YBase64 {
public:
    // The Base64 text of the data (empty for null or empty data); null only when memory runs out.
    static YSmartPtr<YMutableString> encode(const YData* data);
    // Appends the Base64 text (ASCII bytes, no terminator) to the destination. 0, -5 for a null
    // destination, -1 when memory runs out (the destination is then unchanged).
    static YResult encodeIntoData(const YData* data, YMutableData* destination);
    // The bytes of the text, or null for invalid text (or a null string).
    static YSmartPtr<YMutableData> decode(const YString* text);
    // The 6-bit value of one character, or -1.
    static int32_t valueOfCharacter(YUniChar character);

    // The encoded length of `length` bytes: 4 per started group of 3.
    static uint64_t encodedLength(uint64_t length);
    // Writes the encodedLength(length) characters of the bytes to the output.
    static void encodeBytes(const uint8_t* bytes, uint64_t length, uint8_t* output);
};
