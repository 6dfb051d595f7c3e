/*
 * Converts between encoded bytes and UTF-16 units in both directions. An encoding identifier is
 * first reduced to a kind, which picks the decoder or encoder; the Unicode forms are handled by
 * code of their own, while Windows-1251 and Mac Roman go through an ICU converter opened for each
 * call. Results are appended to the caller's buffer, and a conversion that answers false leaves
 * the buffer's earlier contents as they were. Nothing is replaced by a substitute character: input
 * that cannot be converted makes the whole call fail. The UTF-16 forms copy units without checking
 * surrogate pairs, unlike UTF-8 and UTF-32.
 */
#include "RizuDuvadudova/YStringEncoding.h"

#include "RizuDuvadudova/YUTF8.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <bit>
#include <cstring>
#include <memory>

namespace {

enum class Kind { ascii, utf8, utf16External, utf16BE, utf16LE, utf32BE, utf32LE, windows1251, macRoman };

Kind kindOf(YStringEncoding encoding)
{
    switch (encoding) {
    case kYStringEncodingASCII:
        return Kind::ascii;
    case kYStringEncodingUTF8:
        return Kind::utf8;
    case kYStringEncodingUnicode:
        return Kind::utf16External;
    case kYStringEncodingWindowsCP1251:
        return Kind::windows1251;
    case kYStringEncodingUTF16BE:
        return Kind::utf16BE;
    case kYStringEncodingUTF16LE:
        return Kind::utf16LE;
    case kYStringEncodingUTF32BE:
        return Kind::utf32BE;
    case kYStringEncodingUTF32LE:
        return Kind::utf32LE;
    default:
        // An unlisted identifier is not an error; it is read and written as Mac Roman, whose own
        // identifier arrives here too.
        return Kind::macRoman;
    }
}

// Only the kinds left over by the switches at the end come this far, so the default stands for Mac
// Roman. A new legacy kind needs its own case here, or it would silently be converted as Mac
// Roman.
const char* icuName(Kind kind)
{
    switch (kind) {
    case Kind::ascii:
        return "US-ASCII";
    case Kind::windows1251:
        return "windows-1251";
    default:
        return "macintosh";
    }
}

// Lets the unique pointer close the converter on each return path, including the failing ones.
struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at the first unmappable or invalid character instead of substituting.
Converter openStrictConverter(Kind kind)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(icuName(kind), &status));
    // Must be tested before the callbacks are set, since a failed open leaves no converter to set
    // them on.
    if (U_FAILURE(status)) return nullptr;
    // ICU substitutes by default, which would hide bad input. Both directions are set because
    // decoding and encoding share this function; ICU calls do nothing once the status is a
    // failure, so one test afterwards covers both.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return nullptr;
    return converter;
}

bool decodeLegacy(const uint8_t* bytes, size_t length, Kind kind, std::u16string& out)
{
    if (kind == Kind::ascii) {
        // Tests all bytes before appending any, so a rejected input leaves the output alone.
        for (size_t i = 0; i < length; ++i)
            if (bytes[i] >= 0x80) return false;
        out.append(bytes, bytes + length);
        return true;
    }
    Converter converter = openStrictConverter(kind);
    // ICU takes 32-bit lengths. The limit makes the capacity, twice the length plus one, at most
    // exactly INT32_MAX.
    if (!converter || length > INT32_MAX / 2) return false;
    const size_t start = out.size();
    out.resize(start + length * 2 + 1);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written = ucnv_toUChars(converter.get(), out.data() + start, int32_t(length * 2 + 1),
                                          reinterpret_cast<const char*>(bytes), int32_t(length), &status);
    if (U_FAILURE(status)) {
        out.resize(start);
        return false;
    }
    // The count leaves out the terminator, so this cuts off both the terminator and the unused
    // room.
    out.resize(start + size_t(written));
    return true;
}

bool decodeUTF8(const uint8_t* bytes, size_t length, std::u16string& out)
{
    const size_t start = out.size();
    // One unit per byte is always enough: sequences of one to three bytes give one unit and four
    // bytes give two. The surplus is cut off after decoding.
    out.resize(start + length);
    size_t written = 0;
    if (YUTF8DecodeUTF16(bytes, length, out.data() + start, &written) != kYUTF8Valid) {
        out.resize(start);
        return false;
    }
    out.resize(start + written);
    return true;
}

bool decodeUTF16(const uint8_t* bytes, size_t length, bool bigEndian, std::u16string& out)
{
    // An odd length would leave half a unit, so it is refused before the output grows.
    if (length % 2) return false;
    const size_t start = out.size();
    out.resize(start + length / 2);
    for (size_t i = 0; i < length / 2; ++i) {
        const uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
        // The bytes 04 10 give 0x0410 in big-endian order and 0x1004 in little-endian order.
        // Surrogates are stored as they come, paired or not.
        out[start + i] = bigEndian ? YUniChar(a << 8 | b) : YUniChar(b << 8 | a);
    }
    return true;
}

// Identifier 10: a leading byte-order mark says the order and is dropped; without one the bytes
// are big-endian, as the Unicode standard says.
bool decodeUTF16External(const uint8_t* bytes, size_t length, std::u16string& out)
{
    // The length is tested first so that input shorter than a mark is not read beyond its end.
    // Only this identifier drops a mark; the forms with a fixed order keep it as the unit 0xFEFF.
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return decodeUTF16(bytes + 2, length - 2, false, out);
    if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return decodeUTF16(bytes + 2, length - 2, true, out);
    return decodeUTF16(bytes, length, true, out);
}

bool decodeUTF32(const uint8_t* bytes, size_t length, bool bigEndian, std::u16string& out)
{
    if (length % 4) return false;
    // Collected apart from the output because an invalid value may turn up after good ones. Four
    // bytes give at most two units, hence the reserve of half the length.
    std::u16string decoded;
    decoded.reserve(length / 2);
    for (size_t i = 0; i < length; i += 4) {
        // The bytes are widened before shifting, since a byte of 0x80 or more shifted by 24 would
        // not fit a signed int.
        const uint32_t v = bigEndian ? uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 |
                                           uint32_t(bytes[i + 2]) << 8 | bytes[i + 3]
                                     : uint32_t(bytes[i + 3]) << 24 | uint32_t(bytes[i + 2]) << 16 |
                                           uint32_t(bytes[i + 1]) << 8 | bytes[i];
        if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
        if (v < 0x10000) {
            decoded.push_back(YUniChar(v));
        } else {
            // Values above the basic plane become two units: 0x1F600 gives 0xD83D and 0xDE00.
            decoded.push_back(U16_LEAD(v));
            decoded.push_back(U16_TRAIL(v));
        }
    }
    out.append(decoded);
    return true;
}

// Walks the units as code points; false at an unpaired surrogate, which no byte encoding of
// Unicode can represent.
template <class F> bool forEachCodePoint(const YUniChar* units, size_t count, F&& f)
{
    for (size_t i = 0; i < count;) {
        uint32_t c = units[i++];
        // The bound is tested before the next unit is read, so a lead surrogate at the very end
        // counts as unpaired and fails below.
        if (U16_IS_LEAD(c) && i < count && U16_IS_TRAIL(units[i])) {
            c = U16_GET_SUPPLEMENTARY(c, units[i]);
            ++i;
        } else if (U16_IS_SURROGATE(c)) {
            return false;
        }
        // The callback has already run for earlier characters when a later one fails, so callers
        // must gather into a buffer of their own and discard it on false.
        f(c);
    }
    return true;
}

bool encodeUTF8(const YUniChar* units, size_t count, std::string& out)
{
    std::string bytes;
    // Three bytes per unit is the most needed: a surrogate pair takes four bytes for its two
    // units.
    bytes.reserve(count * 3);
    const bool ok = forEachCodePoint(units, count, [&](uint32_t c) {
        if (c < 0x80) {
            bytes.push_back(char(c));
        } else if (c < 0x800) {
            bytes.push_back(char(0xC0 | c >> 6));
            bytes.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // The shift binds tighter than the bitwise or. For U+20AC the three bytes are 0xE2,
            // 0x82 and 0xAC.
            bytes.push_back(char(0xE0 | c >> 12));
            bytes.push_back(char(0x80 | (c >> 6 & 0x3F)));
            bytes.push_back(char(0x80 | (c & 0x3F)));
        } else {
            bytes.push_back(char(0xF0 | c >> 18));
            bytes.push_back(char(0x80 | (c >> 12 & 0x3F)));
            bytes.push_back(char(0x80 | (c >> 6 & 0x3F)));
            bytes.push_back(char(0x80 | (c & 0x3F)));
        }
    });
    if (!ok) return false;
    out.append(bytes);
    return true;
}

void putUnit(std::string& out, uint32_t value, int width, bool bigEndian)
{
    for (int i = 0; i < width; ++i) {
        // Chooses which byte goes out next: for 0x0410 in two bytes the shifts are 8 and 0 in
        // big-endian order, giving 04 10, and 0 and 8 otherwise, giving 10 04.
        const int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
        out.push_back(char(value >> shift & 0xFF));
    }
}

// Cannot fail, as any unit is written as it stands, unpaired surrogates included.
void encodeUTF16(const YUniChar* units, size_t count, bool bigEndian, std::string& out)
{
    out.reserve(out.size() + count * 2);
    for (size_t i = 0; i < count; ++i)
        putUnit(out, units[i], 2, bigEndian);
}

bool encodeUTF32(const YUniChar* units, size_t count, bool bigEndian, std::string& out)
{
    std::string bytes;
    bytes.reserve(count * 4);
    if (!forEachCodePoint(units, count, [&](uint32_t c) { putUnit(bytes, c, 4, bigEndian); })) return false;
    out.append(bytes);
    return true;
}

bool encodeLegacy(const YUniChar* units, size_t count, Kind kind, std::string& out)
{
    if (kind == Kind::ascii) {
        for (size_t i = 0; i < count; ++i)
            if (units[i] >= 0x80) return false;
        // Narrows each unit to a char, which loses nothing after the check above.
        out.append(units, units + count);
        return true;
    }
    Converter converter = openStrictConverter(kind);
    // Keeps four bytes per unit plus the terminator within the 32-bit capacity that ICU takes.
    if (!converter || count > INT32_MAX / 4) return false;
    std::string bytes(count * 4 + 1, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written =
        ucnv_fromUChars(converter.get(), bytes.data(), int32_t(bytes.size()), units, int32_t(count), &status);
    if (U_FAILURE(status)) return false;
    out.append(bytes.data(), size_t(written));
    return true;
}

} // namespace

bool YStringEncodingIsExternalRepresentation(YStringEncoding encoding)
{
    return encoding == kYStringEncodingUnicode;
}

bool YStringDecodeBytes(const void* bytes, size_t length, YStringEncoding encoding, std::u16string& out)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    // Null is allowed for an empty input, since nothing is read from it then.
    if (!b && length) return false;
    switch (kindOf(encoding)) {
    case Kind::utf8:
        return decodeUTF8(b, length, out);
    case Kind::utf16External:
        return decodeUTF16External(b, length, out);
    case Kind::utf16BE:
        return decodeUTF16(b, length, true, out);
    case Kind::utf16LE:
        return decodeUTF16(b, length, false, out);
    case Kind::utf32BE:
        return decodeUTF32(b, length, true, out);
    case Kind::utf32LE:
        return decodeUTF32(b, length, false, out);
    default:
        return decodeLegacy(b, length, kindOf(encoding), out);
    }
}

// The mark is honoured only for kYStringEncodingUnicode; the other encodings ignore the flag.
bool YStringEncodeUnits(const YUniChar* units, size_t count, YStringEncoding encoding, bool withByteOrderMark,
                        std::string& out)
{
    constexpr bool hostBigEndian = std::endian::native == std::endian::big;
    switch (kindOf(encoding)) {
    case Kind::utf8:
        return encodeUTF8(units, count, out);
    case Kind::utf16External:
        // With a mark the units follow in host order; without one they are big-endian, the
        // order a reader assumes when there is no mark.
        if (withByteOrderMark) {
            // On a little-endian host "A" comes out as FF FE 41 00 with the mark and as 00 41
            // without it. YStringDecodeBytes reads both back as "A".
            putUnit(out, 0xFEFF, 2, hostBigEndian);
            encodeUTF16(units, count, hostBigEndian, out);
        } else {
            encodeUTF16(units, count, true, out);
        }
        return true;
    case Kind::utf16BE:
        encodeUTF16(units, count, true, out);
        return true;
    case Kind::utf16LE:
        encodeUTF16(units, count, false, out);
        return true;
    case Kind::utf32BE:
        return encodeUTF32(units, count, true, out);
    case Kind::utf32LE:
        return encodeUTF32(units, count, false, out);
    default:
        return encodeLegacy(units, count, kindOf(encoding), out);
    }
}
