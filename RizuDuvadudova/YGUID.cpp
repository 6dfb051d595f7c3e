/*
 * Makes 16-byte identifiers from random bytes, given bytes, an integer or text, and turns them
 * back into data and text. Parsing and printing walk the same sixteen pairs through kTextOrder, so
 * text that string() gives parses back to the same bytes. The factories fill a local array first
 * and create the object only once all of it is valid; on failure they return null.
 */
#include "RizuDuvadudova/YGUID.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YRandom.h"
#include "RizuDuvadudova/YString.h"

#include <cstring>

const YClassName YGUID::kClassName = "YGUID";

namespace {

// Byte index of each printed pair: the first three groups are stored least significant first.
constexpr int kTextOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

// The terminating zero is no digit either, so text that ends early stops the parser by itself.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One or two hex digits; false when there is none.
bool parsePair(const char*& p, uint8_t& out) {
    int high = hexDigit(*p);
    if (high < 0) return false;
    ++p;
    // Reading one further is within the string, because the character before was a digit and not
    // the terminator. A non-digit here is left unread for the caller, which may expect a hyphen.
    int low = hexDigit(*p);
    if (low < 0) {
        out = static_cast<uint8_t>(high);
        return true;
    }
    ++p;
    out = static_cast<uint8_t>(high * 16 + low);
    return true;
}

// The 8-4-4-4-12 groups; anything after the last group is ignored.
bool parseText(const char* p, uint8_t bytes[16]) {
    for (int pair = 0; pair < 16; ++pair) {
        // These pairs begin a new group, so a hyphen has to come first.
        if (pair == 4 || pair == 6 || pair == 8 || pair == 10) {
            if (*p != '-') return false;
            ++p;
        }
        // "33221100" stores 33 in byte 3 and 00 in byte 0. When a later pair fails, the array is
        // left partly filled and must not be used.
        if (!parsePair(p, bytes[kTextOrder[pair]])) return false;
    }
    return true;
}

} // namespace

YGUID::YGUID(const uint8_t bytes[16]) {
    // The parameter is really a pointer, so the size is taken from the member; the caller must
    // supply 16 readable bytes.
    std::memcpy(bytes_, bytes, sizeof bytes_);
}

YSmartPtr<YGUID> YGUID::guid() {
    uint8_t bytes[16];
    // The array has no defined content until this succeeds. On success the bytes are kept as
    // drawn, with no version or variant bits set.
    YResult result = YRandom::fillRandomBytes(bytes, sizeof bytes);
    if (result != 0) {
        YLog("YGUID", nullptr, kYLogLevelWarn, "no random bytes for a new GUID (%d)", result);
        return nullptr;
    }
    return YMake<YGUID>(bytes);
}

YSmartPtr<YGUID> YGUID::guidWithBytes(const uint8_t first[8], const uint8_t last[8]) {
    if (!first || !last) return nullptr;
    uint8_t bytes[16];
    std::memcpy(bytes, first, 8);
    std::memcpy(bytes + 8, last, 8);
    return YMake<YGUID>(bytes);
}

YSmartPtr<YGUID> YGUID::guidWithInt(uint32_t value) {
    uint8_t bytes[16] = {};
    bytes[12] = static_cast<uint8_t>(value >> 24);
    bytes[13] = static_cast<uint8_t>(value >> 16);
    bytes[14] = static_cast<uint8_t>(value >> 8);
    bytes[15] = static_cast<uint8_t>(value);
    return YMake<YGUID>(bytes);
}

YSmartPtr<YGUID> YGUID::guidWithString(const YString* text) {
    if (!text) return nullptr;
    YSmartPtr<YString> trimmed = text->stringByTrimmingWhitespace();
    const char* utf8 = trimmed ? trimmed->UTF8String() : nullptr;
    uint8_t bytes[16];
    // The array may be read only after parseText has returned true.
    if (!utf8 || !parseText(utf8, bytes)) return nullptr;
    return YMake<YGUID>(bytes);
}

YSmartPtr<YData> YGUID::data() const {
    return YData::dataWithBytes(bytes_, sizeof bytes_);
}

YSmartPtr<YString> YGUID::text(bool braces) const {
    static const char kHex[] = "0123456789ABCDEF";
    // The longest form takes 32 digits, 4 hyphens, 2 braces and the terminator, 39 bytes in all.
    char buffer[40];
    size_t n = 0;
    if (braces) buffer[n++] = '{';
    for (int pair = 0; pair < 16; ++pair) {
        if (pair == 4 || pair == 6 || pair == 8 || pair == 10) buffer[n++] = '-';
        uint8_t byte = bytes_[kTextOrder[pair]];
        buffer[n++] = kHex[byte >> 4];
        buffer[n++] = kHex[byte & 15];
    }
    if (braces) buffer[n++] = '}';
    buffer[n] = '\0';
    return YString::stringWithUTF8String(buffer);
}

YSmartPtr<YString> YGUID::string() const {
    return text(false);
}
YSmartPtr<YString> YGUID::description() const {
    return text(true);
}

bool YGUID::isEqual(const YObject* other) const {
    if (other == this) return true;
    // An object of another class gives null here and so compares unequal.
    const YGUID* guid = YCastPtr<YGUID>(other);
    return guid && std::memcmp(guid->bytes_, bytes_, sizeof bytes_) == 0;
}

// Equal bytes give equal hashes. The words are read in the machine's byte order, so the value is
// not portable between machines; the upper 32 bits of the result are zero.
uint64_t YGUID::hash() const {
    uint32_t words[4];
    std::memcpy(words, bytes_, sizeof words);
    return words[0] ^ words[1] ^ words[2] ^ words[3];
}

YSmartPtr<YObject> YGUID::copy() const {
    return YMake<YGUID>(bytes_);
}

void* YGUID::cast(YClassName name) const {
    if (name == kClassName) return self();
    return YObject::cast(name);
}
