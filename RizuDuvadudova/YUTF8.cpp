/*
 * Decodes UTF-8 strictly into UTF-16 units or code points, and counts code points. All three loops
 * take ASCII bytes themselves and pass the rest to one shared sequence reader, so they agree on
 * what is valid. The YUTF8Decode functions just return a failure kind; YUTF8ToUTF16 and
 * YUTF8ToUTF32 wrap them and add diagnostics, while the length function prints its own.
 */
#include "RizuDuvadudova/YUTF8.h"

#include "RizuDuvadudova/YConsole.h"

#include <cstring>

namespace {

// The end is tested before the byte is read. Callers join these tests with || from the nearest
// byte outwards, so a sequence cut off by the end is refused at its first missing byte.
inline bool isContinuation(const uint8_t* p, const uint8_t* end)
{
    return p < end && (*p & 0xC0) == 0x80;
}

// Reads one sequence that does not start with an ASCII byte. On success stores the code point
// and moves `p` past the sequence.
YUTF8Failure readSequence(const uint8_t*& p, const uint8_t* end, uint32_t& value)
{
    const uint8_t lead = *p;
    if (lead >= 0xC0 && lead <= 0xDF) {
        if (!isContinuation(p + 1, end)) return kYUTF8FailTwoByte;
        value = uint32_t(lead & 0x1F) << 6 | (p[1] & 0x3F);
        // Refuses overlong forms: C0 AF would give 0x2F, which fits in one byte.
        if (value < 0x80) return kYUTF8FailTwoByte;
        p += 2;
        return kYUTF8Valid;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!isContinuation(p + 1, end) || !isContinuation(p + 2, end)) return kYUTF8FailLonger;
        value = uint32_t(lead & 0x0F) << 12 | uint32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        if (value < 0x800) return kYUTF8FailLonger;
        // ED A0 80 gives 0xD800. Surrogates have meaning only as UTF-16 halves, and letting one
        // through would put a lone half in the UTF-16 output.
        if (value >= 0xD800 && value <= 0xDFFF) return kYUTF8FailSurrogate;
        p += 3;
        return kYUTF8Valid;
    }
    if (lead >= 0xF0 && lead <= 0xF7) {
        if (!isContinuation(p + 1, end) || !isContinuation(p + 2, end) || !isContinuation(p + 3, end))
            return kYUTF8FailLonger;
        value = uint32_t(lead & 7) << 18 | uint32_t(p[1] & 0x3F) << 12 | uint32_t(p[2] & 0x3F) << 6 |
                (p[3] & 0x3F);
        if (value < 0x10000) return kYUTF8FailLonger;
        // F4 90 80 80 gives 0x110000, one past the limit. The leads F5 to F7 pass the range test
        // above and end up here when their continuation bytes are good.
        if (value > 0x10FFFF) return kYUTF8FailTooLarge;
        p += 4;
        return kYUTF8Valid;
    }
    // Reached by stray continuation bytes (80 to BF) and by F8 to FF.
    return kYUTF8FailLeadByte;
}

// Eight bytes at once while they are all ASCII.
inline bool nextEightAreASCII(const uint8_t* p, const uint8_t* end)
{
    // memcpy allows a pointer of any alignment, and the mask tests the top bit of every byte, so
    // byte order doesn't matter. Fewer than eight bytes left go through the caller's single-byte
    // path.
    if (end - p < 8) return false;
    uint64_t word;
    std::memcpy(&word, p, 8);
    return (word & 0x8080808080808080ull) == 0;
}

const char* conversionText(YUTF8Failure failure)
{
    switch (failure) {
    case kYUTF8FailTwoByte:
        return "conv utf8 fail1";
    case kYUTF8FailLonger:
        return "conv utf8 fail2";
    case kYUTF8FailLeadByte:
        return "conv utf8 fail3";
    case kYUTF8FailSurrogate:
        return "conv utf8 fail surrogate1";
    // Callers come here only after a failure, so what remains for this branch is
    // kYUTF8FailTooLarge.
    default:
        return "utf8 fail surrogate1";
    }
}

const char* lengthText(YUTF8Failure failure)
{
    switch (failure) {
    case kYUTF8FailTwoByte:
        return "len utf8 fail1";
    case kYUTF8FailLeadByte:
        return "len utf8 fail3";
    // Surrogates and values that are too large share this text with the longer forms; only the
    // conversion texts tell them apart.
    default:
        return "len utf8 fail2";
    }
}

void reportConversionFailure(const void* bytes, size_t count, YUTF8Failure failure)
{
    YConsoleHexDump(bytes, count, 3);
    // The print call takes no level, so the gate stands here: the text appears from verbosity 3
    // up.
    if (YLibraryVerbosity() > 2) YConsolePrint("%s", conversionText(failure));
}

} // namespace

// One unit per input byte is always enough, since the longest sequence takes four bytes and gives
// two units. On failure `outCount` is left unwritten, though part of the output may already be
// filled.
YUTF8Failure YUTF8DecodeUTF16(const void* bytes, size_t count, YUniChar* output, size_t* outCount)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    const uint8_t* end = p + count;
    YUniChar* out = output;
    while (p < end) {
        while (nextEightAreASCII(p, end)) {
            for (int i = 0; i < 8; ++i)
                out[i] = p[i];
            p += 8;
            out += 8;
        }
        // The eight-byte loop can finish exactly at the end, and reading *p there would overrun
        // the input.
        if (p == end) break;
        if (*p < 0x80) {
            *out++ = *p++;
            continue;
        }
        uint32_t value = 0;
        const YUTF8Failure failure = readSequence(p, end, value);
        if (failure != kYUTF8Valid) return failure;
        if (value < 0x10000) {
            *out++ = YUniChar(value);
        } else {
            // 0x1F600 leaves 0xF600 here. Its upper ten bits, 0x3D, give D83D and its lower ten,
            // 0x200, give DE00.
            value -= 0x10000;
            *out++ = YUniChar(0xD800 + (value >> 10));
            *out++ = YUniChar(0xDC00 + (value & 0x3FF));
        }
    }
    if (outCount) *outCount = size_t(out - output);
    return kYUTF8Valid;
}

YUTF8Failure YUTF8DecodeUTF32(const void* bytes, size_t count, uint32_t* output, size_t* outCount)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    const uint8_t* end = p + count;
    uint32_t* out = output;
    while (p < end) {
        if (*p < 0x80) {
            *out++ = *p++;
            continue;
        }
        uint32_t value = 0;
        const YUTF8Failure failure = readSequence(p, end, value);
        if (failure != kYUTF8Valid) return failure;
        *out++ = value;
    }
    if (outCount) *outCount = size_t(out - output);
    return kYUTF8Valid;
}

bool YUTF8ToUTF16(const void* bytes, size_t count, YUniChar* output, size_t* outCount)
{
    const YUTF8Failure failure = YUTF8DecodeUTF16(bytes, count, output, outCount);
    if (failure == kYUTF8Valid) return true;
    // Dumps the whole input, not just the bytes that failed, because the decoder returns no
    // position.
    reportConversionFailure(bytes, count, failure);
    return false;
}

bool YUTF8ToUTF32(const void* bytes, size_t count, uint32_t* output, size_t* outCount)
{
    const YUTF8Failure failure = YUTF8DecodeUTF32(bytes, count, output, outCount);
    if (failure == kYUTF8Valid) return true;
    reportConversionFailure(bytes, count, failure);
    return false;
}

// Counts code points, not UTF-16 units: F0 9F 98 80 is 1 here but takes two units in
// YUTF8DecodeUTF16.
int64_t YUTF8Length(const void* bytes, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    const uint8_t* end = p + count;
    int64_t points = 0;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
        } else {
            uint32_t value = 0;
            const YUTF8Failure failure = readSequence(p, end, value);
            if (failure != kYUTF8Valid) {
                YConsoleHexDump(bytes, count, 2);
                // No verbosity test here, unlike in the conversion functions, so invalid input
                // prints its line at the default level too.
                YConsolePrint("%s", lengthText(failure));
                return -1;
            }
        }
        ++points;
    }
    return points;
}
