// Fuzzes the UTF-8 decoders and the string makers from bytes in every encoding: no crash, no
// overread, the three decoders agree, and decoded text encodes back to the same text.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YUTF8.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A trap kills the process at once, which the fuzzer records together with the input. Unlike
// assert, it stays in builds that define NDEBUG.
void check(bool condition)
{
    if (!condition) __builtin_trap();
}

void fuzzDecoders(const uint8_t* data, size_t size)
{
    // The extra element keeps both buffers non-empty when the input has no bytes.
    std::vector<YUniChar> units(size + 1);
    std::vector<uint32_t> points(size + 1);
    size_t unitCount = 0, pointCount = 0;
    const bool utf16 = YUTF8DecodeUTF16(data, size, units.data(), &unitCount) == kYUTF8Valid;
    const bool utf32 = YUTF8DecodeUTF32(data, size, points.data(), &pointCount) == kYUTF8Valid;
    check(utf16 == utf32);
    if (!utf16) return;
    // Each unit needs at least one input byte, and a code point makes one or two units, so the
    // counts can only fall in this order.
    check(unitCount <= size && pointCount <= unitCount);
    size_t expectedUnits = 0;
    for (size_t i = 0; i < pointCount; ++i) {
        check(points[i] <= 0x10FFFF && !(points[i] >= 0xD800 && points[i] <= 0xDFFF));
        // Recounts the units from the code points, which ties the two decoders' outputs together:
        // values above U+FFFF need a pair.
        expectedUnits += points[i] > 0xFFFF ? 2 : 1;
    }
    check(expectedUnits == unitCount);
}

void fuzzMakers(const uint8_t* data, size_t size)
{
    const YStringEncoding encodings[] = {
        kYStringEncodingASCII,         kYStringEncodingUTF8,    kYStringEncodingUnicode,
        kYStringEncodingWindowsCP1251, kYStringEncodingUTF16BE, kYStringEncodingUTF16LE,
        kYStringEncodingUTF32BE,       kYStringEncodingUTF32LE, kYStringEncodingMacRoman};
    for (YStringEncoding e : encodings) {
        YSmartPtr<YString> s = YString::stringWithBytes(data, size, e);
        YSmartPtr<YMutableString> m = YMutableString::stringWithBytes(data, size, e);
        // The fixed and the mutable string maker must accept the same input and, below, hold equal
        // text.
        check(bool(s) == bool(m));
        if (!s) continue;
        check(s->isEqual(m));
        s->UTF8String();
        s->cStringUsingEncoding(e);
        if (e == kYStringEncodingUnicode) continue; // a leading U+FEFF reads back as a mark
        YSmartPtr<YData> bytes = s->dataUsingEncoding(e);
        if (!bytes) continue;
        YSmartPtr<YString> back = YString::stringWithBytes(bytes->bytes(), bytes->length(), e);
        // Text that was decoded and could be encoded again must survive a second decoding. The
        // strings are compared, not the bytes.
        check(back && back->isEqual(s));
    }
    std::vector<char> text(data, data + size);
    // The fuzzer's data has no closing zero, which the C string makers need, so they get a copy
    // with one added.
    text.push_back('\0');
    YSmartPtr<YString> s = YString::stringWithUTF8String(text.data());
    YSmartPtr<YString> formatted = YString::stringWithFormat("%s", text.data());
    // Compared only if the UTF-8 maker accepted the text and no zero byte cuts it short. Other
    // input still runs through "%s", just to show that it doesn't crash.
    if (s && std::strlen(text.data()) == size) check(formatted->isEqual(s));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzDecoders(data, size);
    fuzzMakers(data, size);
    return 0;
}
