// Search, comparison, case mapping, trimming and the normal forms of YMutableStringCFString.

#include "RizuDuvadudova/YMutableStringCFString.h"

#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstring>

namespace {

YRange clampRange(YRange range, uint64_t length)
{
    if (range.location > length) range.location = length;
    if (range.length > length - range.location) range.length = length - range.location;
    return range;
}

UChar32 nextCodePoint(const YUniChar* units, uint64_t& i, uint64_t end)
{
    UChar32 c = units[i++];
    if (U16_IS_LEAD(c) && i < end && U16_IS_TRAIL(units[i])) c = U16_GET_SUPPLEMENTARY(c, units[i++]);
    return c;
}

UChar32 fold(UChar32 c, bool caseInsensitive)
{
    return caseInsensitive ? u_foldCase(c, U_FOLD_CASE_DEFAULT) : c;
}

// The number of units of [position, end) that match the whole needle, or -1. Case-insensitive
// matching folds code point by code point, so a match maps back to an exact range.
int64_t matchAt(const YUniChar* text, uint64_t position, uint64_t end, const YUniChar* needle,
                uint64_t needleLength, bool caseInsensitive)
{
    if (!caseInsensitive) {
        if (end - position < needleLength) return -1;
        return std::memcmp(text + position, needle, needleLength * sizeof(YUniChar)) == 0
                   ? int64_t(needleLength)
                   : -1;
    }
    uint64_t i = position, j = 0;
    while (j < needleLength) {
        if (i >= end) return -1;
        if (fold(nextCodePoint(text, i, end), true) != fold(nextCodePoint(needle, j, needleLength), true))
            return -1;
    }
    return int64_t(i - position);
}

bool isDigit(YUniChar c)
{
    return c >= '0' && c <= '9';
}

// Compares the digit runs at a[i] and b[j] by value and moves past them; 0 when equal.
int32_t compareNumbers(const YUniChar* a, uint64_t& i, uint64_t aEnd, const YUniChar* b, uint64_t& j,
                       uint64_t bEnd)
{
    while (i + 1 < aEnd && a[i] == '0' && isDigit(a[i + 1]))
        ++i;
    while (j + 1 < bEnd && b[j] == '0' && isDigit(b[j + 1]))
        ++j;
    uint64_t ai = i, bj = j;
    while (ai < aEnd && isDigit(a[ai]))
        ++ai;
    while (bj < bEnd && isDigit(b[bj]))
        ++bj;
    int32_t result = 0;
    if (ai - i != bj - j) result = ai - i < bj - j ? -1 : 1;
    for (uint64_t k = 0; result == 0 && k < ai - i; ++k)
        if (a[i + k] != b[j + k]) result = a[i + k] < b[j + k] ? -1 : 1;
    i = ai;
    j = bj;
    return result;
}

int32_t compareUnits(const YUniChar* a, uint64_t aLength, const YUniChar* b, uint64_t bLength,
                     YStringCompareOptions options)
{
    const bool caseInsensitive = options & kYStringCaseInsensitive;
    const bool numeric = options & kYStringNumeric;
    uint64_t i = 0, j = 0;
    while (i < aLength && j < bLength) {
        if (numeric && isDigit(a[i]) && isDigit(b[j])) {
            if (const int32_t r = compareNumbers(a, i, aLength, b, j, bLength)) return r;
            continue;
        }
        const UChar32 ca = fold(nextCodePoint(a, i, aLength), caseInsensitive);
        const UChar32 cb = fold(nextCodePoint(b, j, bLength), caseInsensitive);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < aLength) return 1;
    if (j < bLength) return -1;
    return 0;
}

enum Mapping { kLower, kUpper, kNFD, kNFC, kNFKD, kNFKC };

const UNormalizer2* normalizer(Mapping m, UErrorCode* status)
{
    switch (m) {
    case kNFD:
        return unorm2_getNFDInstance(status);
    case kNFC:
        return unorm2_getNFCInstance(status);
    case kNFKD:
        return unorm2_getNFKDInstance(status);
    default:
        return unorm2_getNFKCInstance(status);
    }
}

int32_t mapOnce(Mapping m, const YUniChar* units, int32_t length, YUniChar* out, int32_t capacity,
                UErrorCode* status)
{
    if (m == kLower) return u_strToLower(out, capacity, units, length, uloc_getDefault(), status);
    if (m == kUpper) return u_strToUpper(out, capacity, units, length, uloc_getDefault(), status);
    const UNormalizer2* n = normalizer(m, status);
    if (U_FAILURE(*status)) return 0;
    return unorm2_normalize(n, units, length, out, capacity, status);
}

// The mapped text; the text unchanged when ICU cannot map it.
std::u16string mapped(Mapping m, const YUniChar* units, uint64_t length)
{
    if (length == 0 || length > INT32_MAX / 4) return std::u16string(units, length);
    std::u16string out(length + length / 2 + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = mapOnce(m, units, int32_t(length), out.data(), int32_t(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(size_t(n), u'\0');
        status = U_ZERO_ERROR;
        n = mapOnce(m, units, int32_t(length), out.data(), int32_t(out.size()), &status);
    }
    if (U_FAILURE(status)) return std::u16string(units, length);
    out.resize(size_t(n));
    return out;
}

// White space and line breaks of Unicode at both ends.
YRange trimmedRange(const YUniChar* units, uint64_t length)
{
    uint64_t start = 0, end = length;
    while (start < end && u_isUWhiteSpace(units[start]))
        ++start;
    while (end > start && u_isUWhiteSpace(units[end - 1]))
        --end;
    return YMakeRange(start, end - start);
}

} // namespace

YRange YMutableStringCFString::rangeOfStringWithOptionsInRange(const YString* target,
                                                               YStringCompareOptions options,
                                                               YRange range) const
{
    const YRange none{uint64_t(YNotFound), 0};
    if (!target || target->length() == 0) return none;
    range = clampRange(range, length_);
    const uint64_t start = range.location, end = range.location + range.length;
    const YUniChar* needle = target->UTF16String();
    const uint64_t needleLength = target->length();
    const bool caseInsensitive = options & kYStringCaseInsensitive;
    const bool anchored = options & kYStringAnchored;
    if (options & kYStringBackwards) {
        for (uint64_t p = end; p > start; --p) {
            const int64_t m = matchAt(units(), p - 1, end, needle, needleLength, caseInsensitive);
            if (m >= 0 && (!anchored || p - 1 + uint64_t(m) == end)) return YMakeRange(p - 1, uint64_t(m));
        }
        return none;
    }
    for (uint64_t p = start; p < end; ++p) {
        const int64_t m = matchAt(units(), p, end, needle, needleLength, caseInsensitive);
        if (m >= 0) return YMakeRange(p, uint64_t(m));
        if (anchored) break;
    }
    return none;
}

int32_t YMutableStringCFString::compareWithOptionsInRange(const YString* other, YStringCompareOptions options,
                                                          YRange range) const
{
    range = clampRange(range, length_);
    const YUniChar* b = other ? other->UTF16String() : nullptr;
    const uint64_t bLength = other ? other->length() : 0;
    return compareUnits(units() + range.location, range.length, b, bLength, options & 0x4D);
}

YSmartPtr<YMutableString> YMutableStringCFString::mappedCopy(int which) const
{
    const std::u16string text = mapped(Mapping(which), units(), length_);
    return make(text.data(), text.size(), true);
}

YSmartPtr<YMutableString> YMutableStringCFString::lowercaseString() const
{
    return mappedCopy(kLower);
}
YSmartPtr<YMutableString> YMutableStringCFString::uppercaseString() const
{
    return mappedCopy(kUpper);
}
YSmartPtr<YString> YMutableStringCFString::decomposedStringWithCanonicalMapping() const
{
    return mappedCopy(kNFD);
}
YSmartPtr<YString> YMutableStringCFString::precomposedStringWithCanonicalMapping() const
{
    return mappedCopy(kNFC);
}
YSmartPtr<YString> YMutableStringCFString::decomposedStringWithCompatibilityMapping() const
{
    return mappedCopy(kNFKD);
}
YSmartPtr<YString> YMutableStringCFString::precomposedStringWithCompatibilityMapping() const
{
    return mappedCopy(kNFKC);
}

YSmartPtr<YMutableString> YMutableStringCFString::stringByTrimmingWhitespace() const
{
    const YRange r = trimmedRange(units(), length_);
    return make(units() + r.location, r.length, true);
}

void YMutableStringCFString::uppercase()
{
    adoptUnits(mapped(kUpper, units(), length_));
}
void YMutableStringCFString::lowercase()
{
    adoptUnits(mapped(kLower, units(), length_));
}

void YMutableStringCFString::trimWhitespace()
{
    const YRange r = trimmedRange(units(), length_);
    replaceUnits(r.location + r.length, length_ - r.location - r.length, nullptr, 0);
    replaceUnits(0, r.location, nullptr, 0);
}
