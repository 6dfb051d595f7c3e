/*
 * Converts between bytes and Base64 text through a 64-character alphabet and a reverse table
 * derived from it. Encoding goes from encode to encodeIntoData, which grows the destination, and
 * then to encodeBytes, which writes into space that must already be there. Decoding drops the
 * padding, sizes the result from the remaining characters and gives up at the first invalid one.
 * Both directions handle whole groups first and then a shorter tail.
 */
#include "ZoduDideruz/Digest/YBase64.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YResult.h"

#include <array>
#include <limits>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each 8-bit character, -1 for characters outside the alphabet.
constexpr std::array<int8_t, 256> makeDecodeTable()
{
    std::array<int8_t, 256> table{};
    // 0 is the value of 'A', so unused entries can't stay zero-initialized.
    for (int8_t& value : table)
        value = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr std::array<int8_t, 256> kDecodeTable = makeDecodeTable();

// The value of a unit; units above 0xFF are no Base64 characters.
inline int32_t unitValue(YUniChar unit)
{
    // The range check keeps the index inside the table. Cutting the unit to 8 bits instead would
    // turn U+0141 into 'A' (0x41).
    return unit > 0xFF ? -1 : kDecodeTable[unit];
}

} // namespace

uint64_t YBase64::encodedLength(uint64_t length)
{
    // Dividing first avoids the overflow that rounding up with length + 2 could cause. For 4 bytes
    // this is (1 + 1) * 4 = 8.
    return (length / 3 + (length % 3 != 0 ? 1 : 0)) * 4;
}

void YBase64::encodeBytes(const uint8_t* bytes, uint64_t length, uint8_t* output)
{
    uint64_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // Three bytes form 24 bits, read as four 6-bit indices from the top. "foo" is 0x666F6F,
        // whose first index is 25, or 'Z'.
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        output[0] = kAlphabet[group >> 18];
        output[1] = kAlphabet[(group >> 12) & 63];
        output[2] = kAlphabet[(group >> 6) & 63];
        output[3] = kAlphabet[group & 63];
        output += 4;
    }
    const uint64_t rest = length - i;
    if (rest == 0) return;
    const uint32_t b0 = bytes[i];
    // A missing second byte counts as zero bits. The single byte 0x66 gives the indices 25 and 32,
    // so the text is "Zg==".
    const uint32_t b1 = rest == 2 ? bytes[i + 1] : 0;
    output[0] = kAlphabet[b0 >> 2];
    output[1] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    output[2] = rest == 2 ? kAlphabet[(b1 & 15) << 2] : '=';
    output[3] = '=';
}

YSmartPtr<YMutableString> YBase64::encode(const YData* data)
{
    const uint64_t length = data ? data->length() : 0;
    if (length == 0) return YMutableString::string();
    // This only reserves room: the length must still be 0, because encodeIntoData appends after
    // the current length.
    YSmartPtr<YMutableData> text = YMutableData::dataWithCapacity(encodedLength(length));
    if (!text || encodeIntoData(data, text) != kYResultOK) return nullptr;
    return YMutableString::stringWithBytes(text->bytes(), text->length(), kYStringEncodingASCII);
}

YResult YBase64::encodeIntoData(const YData* data, YMutableData* destination)
{
    if (!destination) return kYResultInvalidArguments;
    const uint64_t length = data ? data->length() : 0;
    if (length == 0) return kYResultOK;
    // Up to this limit the encoded length is about two thirds of the 64-bit range at most, so
    // encodedLength can't wrap.
    if (length > std::numeric_limits<uint64_t>::max() / 2) return kYResultOverflow;
    const uint64_t start = destination->length();
    const YResult grown = destination->setLength(start + encodedLength(length));
    if (grown != kYResultOK) return grown;
    // The write address is taken after setLength, since growing a buffer may move it.
    encodeBytes(static_cast<const uint8_t*>(data->bytes()), length,
                static_cast<uint8_t*>(destination->mutableBytes()) + start);
    return kYResultOK;
}

int32_t YBase64::valueOfCharacter(YUniChar character)
{
    return unitValue(character);
}

YSmartPtr<YMutableData> YBase64::decode(const YString* text)
{
    if (!text) return nullptr;
    uint64_t count = text->length();
    const YUniChar* units = count != 0 ? text->UTF16String() : nullptr;
    if (count != 0 && !units) return nullptr;
    // However many "=" end the text, they are dropped, so "AQ", "AQ=" and "AQ==" decode alike. One
    // further inside stays and fails the look-up.
    while (count > 0 && units[count - 1] == u'=')
        --count;

    const uint64_t groups = count / 4;
    const uint64_t tail = count % 4;
    // A tail of 2 characters carries 1 byte and a tail of 3 carries 2; a tail of 1 adds none.
    YSmartPtr<YMutableData> result = YMutableData::dataWithLength(groups * 3 + (tail > 1 ? tail - 1 : 0));
    if (!result) return nullptr;
    uint8_t* out = static_cast<uint8_t*>(result->mutableBytes());
    for (uint64_t g = 0; g < groups; ++g, units += 4, out += 3) {
        const int32_t s0 = unitValue(units[0]), s1 = unitValue(units[1]);
        const int32_t s2 = unitValue(units[2]), s3 = unitValue(units[3]);
        // Valid values are 0 to 63 and invalid ones -1, so the combined value is negative exactly
        // when at least one is invalid.
        if ((s0 | s1 | s2 | s3) < 0) return nullptr;
        const uint32_t group =
            (uint32_t(s0) << 18) | (uint32_t(s1) << 12) | (uint32_t(s2) << 6) | uint32_t(s3);
        out[0] = static_cast<uint8_t>(group >> 16);
        out[1] = static_cast<uint8_t>(group >> 8);
        out[2] = static_cast<uint8_t>(group);
    }
    // A single leftover character cannot form a byte: it is ignored, but must still be valid.
    if (tail == 1 && unitValue(units[0]) < 0) return nullptr;
    // The loop has moved units and out past the whole groups, so index 0 is the start of the tail.
    // For "AQI" the values are 0, 16 and 8, which give the bytes 0x01 and 0x02.
    if (tail >= 2) {
        const int32_t s0 = unitValue(units[0]), s1 = unitValue(units[1]);
        const int32_t s2 = tail == 3 ? unitValue(units[2]) : 0;
        if ((s0 | s1 | s2) < 0) return nullptr;
        out[0] = static_cast<uint8_t>((s0 << 2) | (s1 >> 4));
        if (tail == 3) out[1] = static_cast<uint8_t>((s1 << 4) | (s2 >> 2));
    }
    return result;
}
