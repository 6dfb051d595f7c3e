/*
 * Converts between UTF-8 and UTF-16 with two strict loops, one per direction, that both count and
 * write: with a null output the same loop only counts. Each loop reports how much it produced and
 * whether it used up the source. The public functions check their arguments, settle the length and
 * run a loop. The plain forms return the count of the converted prefix even after a stop, while
 * the allocating forms run a counting pass, then a writing pass, and succeed only if both
 * complete.
 */
#include "RDP/portability/WinConversion.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Converted {
    size_t produced; // units or bytes written (or counted)
    bool complete;   // the whole source was converted
};

// Trailing bytes after a lead byte, 0 for ASCII, -1 for a byte that cannot lead.
int trailingBytes(uint8_t lead)
{
    if (lead < 0x80) return 0;
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only start an overlong form of
    // a character below 0x80.
    if (lead < 0xC2) return -1;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    if (lead < 0xF5) return 3;
    return -1;
}

// Some leads narrow the range of the second byte: E0 and F0 shut out overlong forms, ED the
// surrogates, F4 values above 0x10FFFF. ED A0 80 would decode to 0xD800, so it is refused here.
bool wellFormedSecond(uint8_t lead, uint8_t second)
{
    if (second < 0x80 || second > 0xBF) return false;
    switch (lead) {
    case 0xE0: return second >= 0xA0;
    case 0xED: return second < 0xA0;
    case 0xF0: return second >= 0x90;
    case 0xF4: return second < 0x90;
    default: return true;
    }
}

// Converts into output (null counts only, without a limit).
Converted utf8ToUtf16(const uint8_t* in, size_t length, char16_t* out, size_t room)
{
    size_t i = 0;
    size_t produced = 0;
    while (i < length) {
        uint8_t lead = in[i];
        if (lead < 0x80) { // the common ASCII run
            if (out) {
                if (produced == room) return {produced, false};
                out[produced] = lead;
            }
            ++produced;
            ++i;
            continue;
        }
        int trail = trailingBytes(lead);
        // This check also makes the read of in[i + 1] below valid. With E2 82 at the end, trail is
        // 2 and only 2 bytes are left, so the loop stops.
        if (trail < 0 || length - i <= size_t(trail)) return {produced, false};
        if (!wellFormedSecond(lead, in[i + 1])) return {produced, false};
        // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 trailing bytes.
        // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        uint32_t code = lead & (0x3F >> trail);
        for (int k = 1; k <= trail; ++k) {
            uint8_t b = in[i + k];
            if (b < 0x80 || b > 0xBF) return {produced, false};
            code = (code << 6) | (b & 0x3F);
        }
        size_t units = code >= 0x10000 ? 2 : 1;
        if (out) {
            // produced never exceeds room, so the subtraction cannot wrap. A surrogate pair is
            // written whole or not at all.
            if (room - produced < units) return {produced, false};
            if (units == 2) {
                // 0xD7C0 is 0xD800 - 0x40, which takes off the 0x10000 offset in the same
                // addition. 0x1F600 gives 0x7D + 0xD7C0 = 0xD83D and 0x200 + 0xDC00 = 0xDE00.
                out[produced] = char16_t((code >> 10) + 0xD7C0);
                out[produced + 1] = char16_t((code & 0x3FF) + 0xDC00);
            } else {
                out[produced] = char16_t(code);
            }
        }
        produced += units;
        i += size_t(trail) + 1;
    }
    return {produced, true};
}

Converted utf16ToUtf8(const char16_t* in, size_t length, uint8_t* out, size_t room)
{
    size_t i = 0;
    size_t produced = 0;
    while (i < length) {
        uint32_t code = in[i];
        size_t consumed = 1;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 1 == length) return {produced, false};
            uint32_t low = in[i + 1];
            if (low < 0xDC00 || low > 0xDFFF) return {produced, false};
            // The constant is (0xD800 << 10) + 0xDC00 - 0x10000, so one subtraction removes both
            // surrogate bases and adds the offset: D83D DE00 becomes 0x1F600.
            code = (code << 10) + low - 0x35FDC00;
            consumed = 2;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return {produced, false};
        }
        size_t bytes = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (out) {
            if (room - produced < bytes) return {produced, false};
            uint8_t* p = out + produced;
            switch (bytes) {
            case 1: p[0] = uint8_t(code); break;
            case 2:
                p[0] = uint8_t(0xC0 | (code >> 6));
                p[1] = uint8_t(0x80 | (code & 0x3F));
                break;
            case 3:
                p[0] = uint8_t(0xE0 | (code >> 12));
                p[1] = uint8_t(0x80 | ((code >> 6) & 0x3F));
                p[2] = uint8_t(0x80 | (code & 0x3F));
                break;
            default:
                p[0] = uint8_t(0xF0 | (code >> 18));
                p[1] = uint8_t(0x80 | ((code >> 12) & 0x3F));
                p[2] = uint8_t(0x80 | ((code >> 6) & 0x3F));
                p[3] = uint8_t(0x80 | (code & 0x3F));
                break;
            }
        }
        produced += bytes;
        i += consumed;
    }
    return {produced, true};
}

size_t wideLength(const char16_t* text)
{
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// The source's length in its units, or false for a length below -1.
bool sourceLength(int given, size_t measured, size_t& length)
{
    if (given < -1) return false;
    // The terminator counts as one unit, so "abc" with -1 has length 4. A given length of 0 is
    // accepted and converts nothing.
    length = given == -1 ? measured + 1 : size_t(given);
    return true;
}

int countResult(size_t produced)
{
    // A count that does not fit the int result becomes 0.
    return produced > size_t(INT32_MAX) ? 0 : int(produced);
}

} // namespace

int MultiByteToWideChar(UINT, DWORD, LPCSTR source, int sourceLength_, LPWSTR destination, int destinationUnits)
{
    size_t length;
    // strlen runs only for -1, because a source with an explicit length need not be terminated.
    if (!source || destinationUnits < 0 || !sourceLength(sourceLength_, sourceLength_ == -1 ? std::strlen(source) : 0, length))
        return 0;
    auto* in = reinterpret_cast<const uint8_t*>(source);
    if (destinationUnits == 0) return countResult(utf8ToUtf16(in, length, nullptr, 0).produced);
    if (!destination) return 0;
    return countResult(utf8ToUtf16(in, length, destination, size_t(destinationUnits)).produced);
}

int WideCharToMultiByte(UINT, DWORD, LPCWSTR source, int sourceUnits, LPSTR destination, int destinationBytes,
                        LPCSTR, LPBOOL)
{
    size_t length;
    if (!source || destinationBytes < 0 || !sourceLength(sourceUnits, sourceUnits == -1 ? wideLength(source) : 0, length))
        return 0;
    if (destinationBytes == 0) return countResult(utf16ToUtf8(source, length, nullptr, 0).produced);
    if (!destination) return 0;
    auto* out = reinterpret_cast<uint8_t*>(destination);
    return countResult(utf16ToUtf8(source, length, out, size_t(destinationBytes)).produced);
}

int ConvertToUnicode(UINT, DWORD, LPCSTR source, int sourceLength_, LPWSTR* destination, int destinationUnits)
{
    size_t length;
    if (!source || !destination || destinationUnits < 0 ||
        !sourceLength(sourceLength_, sourceLength_ == -1 ? std::strlen(source) : 0, length))
        return 0;
    auto* in = reinterpret_cast<const uint8_t*>(source);
    // An ill-formed source fails as a whole: a truncated text is never handed on as a success.
    Converted needed = utf8ToUtf16(in, length, nullptr, 0);
    // An empty result also returns 0, which keeps 0 as the failure value and avoids a zero-sized
    // allocation.
    if (!needed.complete || needed.produced == 0 || needed.produced > size_t(INT32_MAX)) return 0;
    // With a count of 0 the room is the needed size, so a buffer the caller passes in must then
    // hold the whole result.
    size_t room = destinationUnits == 0 ? needed.produced : size_t(destinationUnits);
    if (!*destination) {
        *destination = static_cast<LPWSTR>(std::calloc(room, sizeof(WCHAR)));
        if (!*destination) return 0;
    }
    Converted written = utf8ToUtf16(in, length, *destination, room);
    return written.complete ? int(written.produced) : 0;
}

int ConvertFromUnicode(UINT, DWORD, LPCWSTR source, int sourceUnits, LPSTR* destination, int destinationBytes,
                       LPCSTR, LPBOOL)
{
    size_t length;
    if (!source || !destination || destinationBytes < 0 ||
        !sourceLength(sourceUnits, sourceUnits == -1 ? wideLength(source) : 0, length))
        return 0;
    Converted needed = utf16ToUtf8(source, length, nullptr, 0);
    if (!needed.complete || needed.produced == 0 || needed.produced > size_t(INT32_MAX)) return 0;
    size_t room = destinationBytes == 0 ? needed.produced : size_t(destinationBytes);
    if (!*destination) {
        // One zero byte more, so the text is terminated even when the source has no terminator.
        *destination = static_cast<LPSTR>(std::calloc(room + 1, 1));
        if (!*destination) return 0;
    }
    // room leaves out the extra zero byte, so the conversion cannot write over it.
    Converted written = utf16ToUtf8(source, length, reinterpret_cast<uint8_t*>(*destination), room);
    return written.complete ? int(written.produced) : 0;
}
