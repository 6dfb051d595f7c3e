/*
 * Builds string objects and derives new ones from a few primitives that the concrete class
 * supplies, chiefly the units, the length, range extraction and encoded forms. Makers that decode
 * bytes go through one function, which answers null when decoding fails. Operations that change
 * text copy the receiver into a mutable string, edit the copy, then clear its mutable flag, so the
 * receiver keeps its text. Number parsing scans the UTF-16 units directly, percent escapes work on
 * the UTF-8 form, and path operations that split a path first collapse its slashes so that ranges
 * and separators can be computed simply.
 */
#include "RizuDuvadudova/YString.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCharacters.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YFormat.h"
#include "RizuDuvadudova/YMutableStringCFString.h"
#include "RizuDuvadudova/YStringEncoding.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

const YClassName YString::kClassName = "YString";

// ---- makers ---------------------------------------------------------------------------------

YSmartPtr<YString> YString::string()
{
    return YMake<YMutableStringCFString>(false);
}

YSmartPtr<YString> YString::stringWithUTF8String(const char* text)
{
    return stringWithCString(text, kYStringEncodingUTF8);
}

YSmartPtr<YString> YString::stringWithCString(const char* text, YStringEncoding encoding)
{
    // The check comes first because strlen may not be given a null pointer.
    if (!text) return nullptr;
    // The length stops at the first zero byte, so text in an encoding whose characters contain
    // zero bytes, such as UTF-16, has to go through stringWithBytes with its length.
    return stringWithBytes(text, std::strlen(text), encoding);
}

YSmartPtr<YString> YString::stringWithCharacters(const YUniChar* units, uint64_t count)
{
    // A null pointer is accepted together with a count of zero and then stands for empty text;
    // only a null pointer that claims to have units is refused.
    if (!units && count) return nullptr;
    return YMutableStringCFString::make(units, count, false);
}

YSmartPtr<YString> YString::stringWithUTF16String(const YUniChar* units)
{
    if (!units) return nullptr;
    return YMutableStringCFString::make(units, std::char_traits<char16_t>::length(units), false);
}

YSmartPtr<YString> YString::stringWithBytes(const void* bytes, uint64_t length, YStringEncoding encoding)
{
    auto s = YMake<YMutableStringCFString>(false);
    // A negative result means the bytes do not decode. The half-made object is dropped here, so
    // callers see either the whole text or null.
    if (s->setBytes(bytes, length, encoding) < 0) return nullptr;
    return s;
}

YSmartPtr<YString> YString::stringWithData(const YData* data, YStringEncoding encoding)
{
    if (!data) return nullptr;
    return stringWithBytes(data->bytes(), data->length(), encoding);
}

YSmartPtr<YString> YString::stringWithContentsOfFile(const YString* path, YStringEncoding encoding)
{
    // The data object owns the file's bytes and stays alive in this local until the decoding below
    // has finished.
    YSmartPtr<YData> data = YData::dataWithContentsOfFile(path);
    if (!data) return nullptr;
    return stringWithData(data.get(), encoding);
}

YSmartPtr<YString> YString::stringWithFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    YSmartPtr<YString> s = stringWithFormatV(format, arguments);
    va_end(arguments);
    return s;
}

YSmartPtr<YString> YString::stringWithFormatV(const char* format, va_list arguments)
{
    // The formatter writes into this object, so it starts out mutable and is made immutable once
    // the text is complete. The argument list is used up by the call; the variadic caller that
    // started it also ends it.
    auto s = YMake<YMutableStringCFString>(true);
    YFormatV(s.get(), format, arguments);
    s->setMutable(false);
    return s;
}

YSmartPtr<YString> YString::stringWithFormat(const YString* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    YSmartPtr<YString> s = stringWithFormatV(format, arguments);
    va_end(arguments);
    return s;
}

YSmartPtr<YString> YString::stringWithFormatV(const YString* format, va_list arguments)
{
    auto s = YMake<YMutableStringCFString>(true);
    YFormatV(s.get(), format, arguments);
    s->setMutable(false);
    return s;
}

YSmartPtr<YString> YString::stringWithCFString(const void*)
{
    return nullptr;
}
YSmartPtr<YString> YString::stringWithNSString(const void*)
{
    return nullptr;
}
const void* YString::nsString(const YString*)
{
    return nullptr;
}
const void* YString::cfString() const
{
    return nullptr;
}

// ---- derived queries ------------------------------------------------------------------------

namespace {

YSmartPtr<YMutableStringCFString> mutableCopyOf(const YString* s)
{
    // Passes the explicit length, so units of value zero inside the text are copied too.
    return YMutableStringCFString::make(s->UTF16String(), s->length(), true);
}

YSmartPtr<YString> frozen(YSmartPtr<YMutableStringCFString> s)
{
    // Changes the flag on the object itself, with no second copy. Call it after the last edit,
    // since each other holder of the same object sees the flag change as well.
    s->setMutable(false);
    return s;
}

} // namespace

YSmartPtr<YString> YString::substringFromIndex(uint64_t index) const
{
    // The lengths are unsigned, so the test keeps the subtraction from wrapping. With length 3,
    // index 1 gives the range {1, 2}, while index 5 gives {5, 0} and not a huge length.
    return substringWithRange(YMakeRange(index, index < length() ? length() - index : 0));
}

YSmartPtr<YString> YString::substringToIndex(uint64_t count) const
{
    // The count is passed on unchecked; substringWithRange decides what a count beyond the end
    // means.
    return substringWithRange(YMakeRange(0, count));
}

YSmartPtr<YString> YString::stringByAppendingString(const YString* other) const
{
    auto s = mutableCopyOf(this);
    s->appendString(other);
    return frozen(s);
}

YSmartPtr<YString> YString::stringByAppendingFormat(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    YSmartPtr<YString> s = stringByAppendingFormatV(format, arguments);
    va_end(arguments);
    return s;
}

YSmartPtr<YString> YString::stringByAppendingFormatV(const char* format, va_list arguments) const
{
    auto s = mutableCopyOf(this);
    YFormatV(s.get(), format, arguments);
    return frozen(s);
}

YSmartPtr<YData> YString::dataUsingEncoding(YStringEncoding encoding) const
{
    std::string bytes;
    // The false asks for no byte-order mark. A failed conversion gives null, which keeps it apart
    // from the empty data of an empty string.
    if (!YStringEncodeUnits(UTF16String(), length(), encoding, false, bytes)) return nullptr;
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

YRange YString::rangeOfString(const YString* target) const
{
    return rangeOfStringWithOptions(target, 0);
}

YRange YString::rangeOfStringWithOptions(const YString* target, YStringCompareOptions options) const
{
    return rangeOfStringWithOptionsInRange(target, options, YMakeRange(0, length()));
}

int32_t YString::compare(const YString* other) const
{
    return compareWithOptions(other, 0);
}

// Compares the whole texts; a string that is a prefix of the other sorts first.
int32_t YString::compareWithOptions(const YString* other, YStringCompareOptions options) const
{
    return compareWithOptionsInRange(other, options, YMakeRange(0, length()));
}

int32_t YString::compareCString(const char* text, YStringEncoding encoding) const
{
    const char* mine = cStringUsingEncoding(encoding);
    // Reached when at least one side is null, so the pointers can be equal only if both are. A
    // null side sorts before a non-null one: a receiver that cannot be encoded gives -1 against
    // real text.
    if (!mine || !text) return mine == text ? 0 : (mine ? 1 : -1);
    const int r = std::strcmp(mine, text);
    // strcmp promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

YSmartPtr<YString> YString::decomposedStringWithCanonicalMapping() const
{
    return YSmartPtr<YString>(const_cast<YString*>(this));
}
YSmartPtr<YString> YString::precomposedStringWithCanonicalMapping() const
{
    return YSmartPtr<YString>(const_cast<YString*>(this));
}
YSmartPtr<YString> YString::decomposedStringWithCompatibilityMapping() const
{
    return YSmartPtr<YString>(const_cast<YString*>(this));
}
YSmartPtr<YString> YString::precomposedStringWithCompatibilityMapping() const
{
    return YSmartPtr<YString>(const_cast<YString*>(this));
}

YSmartPtr<YMutableString> YString::mutableStringCopy() const
{
    return YCast<YMutableString>(mutableCopy());
}

// ---- replacing ------------------------------------------------------------------------------

YSmartPtr<YString> YString::stringByReplacingOccurrencesOfString(const YString* target,
                                                                 const YString* replacement) const
{
    return stringByReplacingOccurrencesOfStringInRange(target, replacement, 0, YMakeRange(0, length()));
}

YSmartPtr<YString> YString::stringByReplacingOccurrencesOfStringInRange(const YString* target,
                                                                        const YString* replacement,
                                                                        YStringCompareOptions options,
                                                                        YRange range) const
{
    auto s = mutableCopyOf(this);
    // Edits only the copy. The range counts units of the original text, which the copy still
    // matches at this point.
    s->replaceOccurrencesOfStringInRange(target, replacement, options, range);
    return frozen(s);
}

YSmartPtr<YString> YString::stringByReplacingCharactersInRange(YRange range, const YString* replacement) const
{
    auto s = mutableCopyOf(this);
    s->replaceCharactersInRange(range, replacement);
    return frozen(s);
}

// ---- numbers --------------------------------------------------------------------------------

int32_t YString::intValue() const
{
    int32_t v = 0;
    // A failed parse also gives 0, so a caller that must tell "0" from "abc" needs getIntValue.
    return getIntValue(&v, 10) == 0 ? v : 0;
}

int64_t YString::longValue() const
{
    int64_t v = 0;
    return getLongValue(&v, 10) == 0 ? v : 0;
}

int64_t YString::longLongValue() const
{
    int64_t v = 0;
    return getLongLongValue(&v, 10) == 0 ? v : 0;
}

double YString::doubleValue() const
{
    double v = 0;
    return getDoubleValue(&v) == 0 ? v : 0;
}

YResult YString::getIntValue(int32_t* value, int radix) const
{
    int64_t v = 0;
    const YResult r = getLongLongValue(&v, radix);
    if (r != 0) return r;
    // Parsing in 64 bits first lets the narrower limit be tested without overflow: "2147483647"
    // passes and "2147483648" gives -4 with the out value untouched.
    if (v < INT32_MIN || v > INT32_MAX) return -4;
    if (value) *value = int32_t(v);
    return 0;
}

YResult YString::getLongValue(int64_t* value, int radix) const
{
    return getLongLongValue(value, radix);
}

// Reads right to left: trailing blanks, digits, an optional sign, leading blanks.
YResult YString::getLongLongValue(int64_t* value, int radix) const
{
    if (radix < 2 || radix > 36) return -1;
    const YUniChar* u = UTF16String();
    uint64_t i = length();
    while (i > 0 && YIsWhitespace(u[i - 1]))
        --i;
    // Each digit is weighted by place, which is multiplied by the radix per step leftwards. For
    // "-120" in radix 10 the terms are 0 at place 1, 2 at place 10 and 1 at place 100, so
    // magnitude goes 0, 20, 120. The sign is met last and applied at the end.
    uint64_t magnitude = 0, place = 1;
    bool placeOverflow = false, overflow = false, anyDigit = false;
    for (; i > 0 && YIsDigitInRadix(u[i - 1], radix); --i) {
        anyDigit = true;
        uint64_t term = 0;
        // Zero digits add nothing and skip the overflow tests, so any number of leading zeros is
        // harmless even after place has outgrown 64 bits.
        if (const uint64_t d = uint64_t(YDigitValue(u[i - 1]))) {
            if (placeOverflow || __builtin_mul_overflow(d, place, &term) ||
                __builtin_add_overflow(magnitude, term, &magnitude))
                overflow = true;
        }
        // An overflowing place is no error yet; it becomes one only if a nonzero digit follows
        // further left. In radix 10 the place for the twentieth digit, 10^19, still fits and the
        // next one does not. The flag stays set because place holds a wrapped value from then on.
        if (!placeOverflow && __builtin_mul_overflow(place, uint64_t(radix), &place)) placeOverflow = true;
    }
    // Rejects empty text, blanks alone and a bare sign.
    if (!anyDigit) return -1;
    bool negative = false;
    // The sign must touch the digits. In "- 5" a blank stands here, no sign is taken, and the loop
    // below then fails on the "-".
    if (i > 0 && (u[i - 1] == '-' || u[i - 1] == '+')) {
        negative = u[i - 1] == '-';
        --i;
    }
    // Everything left of the number must be blank, so "12 3" fails at the "2". This runs before
    // the size test, so malformed text gives -1 even when its digits also overflow.
    for (; i > 0; --i)
        if (!YIsWhitespace(u[i - 1])) return -1;
    // The negative side reaches one further than the positive: a magnitude of 2^63 is accepted
    // with a minus sign and gives -4 without one.
    if (overflow || magnitude > (negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX))) return -4;
    // Negates in unsigned arithmetic, which is defined for 2^63 too: 0 - 2^63 wraps to 2^63 and
    // converts to INT64_MIN. Negating a signed value would overflow there.
    if (value) *value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return 0;
}

namespace {

// A decimal number beyond the double range, as strtod rounds it in the C locale: an infinity of
// its sign for a huge one, zero of its sign (or the nearest subnormal) for a tiny one.
double outOfRangeDouble(const char* start, const char* end)
{
    // Created once, on first use, and kept for the life of the process. The plain strtod follows
    // the global locale, where the decimal separator may be a comma.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // strtod_l needs a terminated string, and the copy also cuts off whatever follows the number.
    const std::string number(start, end);
    if (!cLocale) return number[0] == '-' ? -0.0 : 0.0;
    return strtod_l(number.c_str(), nullptr, cLocale);
}

} // namespace

YResult YString::getDoubleValue(double* value) const
{
    const YUniChar* u = UTF16String();
    const uint64_t n = length();
    uint64_t i = 0;
    while (i < n && YIsWhitespace(u[i]))
        ++i;
    // from_chars does not accept a leading plus sign, so it is skipped here; a minus sign is left
    // for it to read.
    if (i < n && u[i] == '+') ++i;
    std::string ascii;
    // Stops at the first blank, control or non-ASCII unit, so the narrowing to char loses nothing.
    // from_chars then takes the longest number at the front: "3.5 kg" and "3.5kg" both give 3.5.
    for (; i < n && u[i] < 0x80 && u[i] > ' '; ++i)
        ascii.push_back(char(u[i]));
    double v = 0.0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    // from_chars leaves v unchanged when the number is out of range, so the value is worked out
    // again from the matched characters, which end at result.ptr.
    if (result.ec == std::errc::result_out_of_range) v = outOfRangeDouble(ascii.data(), result.ptr);
    else if (result.ec != std::errc()) v = 0.0;
    if (value) *value = v;
    return 0;
}

// ---- percent escapes ------------------------------------------------------------------------

YSmartPtr<YString> YString::stringByAddingPercentEscapes() const
{
    const char* utf8 = UTF8String();
    if (!utf8) return nullptr;
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned because the shift and the mask below index the digit table; a
    // signed char from 0x80 up would give a negative index.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
        const unsigned char c = *p;
        if (YIsAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            // The high half of the byte comes first: a slash is 0x2F and becomes "%2F".
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return stringWithBytes(out.data(), out.size(), kYStringEncodingUTF8);
}

YSmartPtr<YString> YString::stringByReplacingPercentEscapes() const
{
    const char* utf8 = UTF8String();
    if (!utf8) return nullptr;
    const size_t n = std::strlen(utf8);
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        if (utf8[i] != '%') {
            out.push_back(utf8[i]);
            continue;
        }
        // Both digits must lie inside the text. In "%4" the index sum is 2 and n is 2, so the
        // result is null; in "%41" n is 3 and the escape becomes "A".
        if (i + 2 >= n || !YIsHexDigit(YUniChar(utf8[i + 1])) || !YIsHexDigit(YUniChar(utf8[i + 2])))
            return nullptr;
        // Yields a raw byte, not a character. Decoding waits until all bytes are collected because
        // one character may span several escapes, as "%C3%A9" does.
        out.push_back(char(YHexPairToByte(YUniChar(utf8[i + 1]), YUniChar(utf8[i + 2]))));
        i += 2;
    }
    return stringWithBytes(out.data(), out.size(), kYStringEncodingUTF8);
}

// ---- paths ----------------------------------------------------------------------------------

namespace {

// The components of a standardised path as ranges: "/" first for a rooted path.
std::vector<YRange> componentRanges(const YString* path)
{
    // For "/a/b" the ranges are {0, 1}, {1, 1} and {3, 1}. They refer to the string passed in, so
    // cut them from that same string and not from the unstandardised original.
    std::vector<YRange> ranges;
    const YUniChar* u = path->UTF16String();
    const uint64_t n = path->length();
    uint64_t start = 0;
    if (n > 0 && u[0] == '/') {
        ranges.push_back(YMakeRange(0, 1));
        start = 1;
    }
    // Runs one step past the last unit so that the end of the text closes the last component; the
    // length is tested before the unit is read. Empty components are left out.
    for (uint64_t i = start; i <= n; ++i) {
        if (i == n || u[i] == '/') {
            if (i > start) ranges.push_back(YMakeRange(start, i - start));
            start = i + 1;
        }
    }
    return ranges;
}

// The lower bound is inclusive, and the result is an index into the whole string, not relative to
// the bound.
uint64_t lastIndexOf(const YString* s, YUniChar unit, uint64_t from = 0)
{
    const YUniChar* u = s->UTF16String();
    for (uint64_t i = s->length(); i > from; --i)
        if (u[i - 1] == unit) return i - 1;
    return uint64_t(YNotFound);
}

// A single backslash counts as well, although the paths here are split only at "/".
bool isLoneSeparator(const YString* s)
{
    return s->length() == 1 && (s->characterAtIndex(0) == '/' || s->characterAtIndex(0) == '\\');
}

} // namespace

YSmartPtr<YMutableString> YString::stringByStandardizingSlashes() const
{
    std::u16string text(UTF16String(), length());
    std::u16string out;
    out.reserve(text.size());
    // Drops a slash that follows a slash already written, so "//a///b/" becomes "/a/b/" here.
    for (char16_t c : text)
        if (!(c == u'/' && !out.empty() && out.back() == u'/')) out.push_back(c);
    // Removes the trailing slash, of which at most one is left by now. The size test keeps "/"
    // itself, so the root does not turn into an empty path.
    if (out.size() > 1 && out.back() == u'/') out.pop_back();
    return YMutableStringCFString::make(out.data(), out.size(), true);
}

YSmartPtr<YString> YString::stringByAppendingPathComponent(const YString* component) const
{
    // An empty path takes the component as it stands, with no separator in front that would make
    // it rooted.
    if (length() == 0) return component ? frozen(mutableCopyOf(component)) : string();
    auto s = mutableCopyOf(this);
    s->appendPathComponent(component);
    return frozen(s);
}

YSmartPtr<YArray> YString::pathComponents() const
{
    YSmartPtr<YMutableString> path = stringByStandardizingSlashes();
    YSmartPtr<YMutableArray> components = YMutableArray::array();
    for (const YRange& r : componentRanges(path))
        components->addObject(path->substringWithRange(r));
    return components;
}

YSmartPtr<YString> YString::stringByDeletingLastPathComponent() const
{
    YSmartPtr<YMutableString> path = stringByStandardizingSlashes();
    // The root has no parent and is returned unchanged.
    if (isLoneSeparator(path)) return path;
    const uint64_t slash = lastIndexOf(path, u'/');
    if (slash == uint64_t(YNotFound)) return string();
    // The only slash is the leading one, so the parent of "/a" is "/"; cutting at index 0 would
    // give an empty string.
    if (slash == 0) return stringWithUTF8String("/");
    return path->substringToIndex(slash);
}

// Only the last component's extension counts: "dir.d/file" has none.
YSmartPtr<YString> YString::stringByDeletingPathExtension() const
{
    YSmartPtr<YMutableString> path = stringByStandardizingSlashes();
    const uint64_t slash = lastIndexOf(path, u'/');
    // Searching from here keeps a dot in a directory name out of it: "dir.d/file" is returned
    // whole, while "dir.d/a.tar.gz" loses only ".gz".
    const uint64_t componentStart = slash == uint64_t(YNotFound) ? 0 : slash + 1;
    const uint64_t dot = lastIndexOf(path, u'.', componentStart);
    if (dot == uint64_t(YNotFound)) return path;
    return path->substringToIndex(dot);
}

YSmartPtr<YString> YString::lastPathComponent() const
{
    YSmartPtr<YMutableString> path = stringByStandardizingSlashes();
    const std::vector<YRange> ranges = componentRanges(path);
    if (ranges.empty()) return string();
    return path->substringWithRange(ranges.back());
}

YSmartPtr<YString> YString::pathExtension() const
{
    YSmartPtr<YString> last = lastPathComponent();
    const uint64_t dot = lastIndexOf(last, u'.');
    if (dot == uint64_t(YNotFound)) return string();
    // The dot itself is left out. A name that ends in a dot, such as "name.", gives the range {5,
    // 0}.
    return last->substringFromIndex(dot + 1);
}

YSmartPtr<YString> YString::stringWithSlashSeparators() const
{
    YSmartPtr<YString> slash = stringWithUTF8String("/");
    return stringWithPathSeparator(slash);
}

YSmartPtr<YString> YString::stringWithPathSeparator(const YString* separator) const
{
    YSmartPtr<YMutableString> path = stringByStandardizingSlashes();
    auto out = YMake<YMutableStringCFString>(true);
    // afterRoot suppresses the separator after the root, which has already written one. With ":"
    // as separator, "/a/b" becomes ":a:b" and "a/b" becomes "a:b".
    bool first = true, afterRoot = false;
    for (const YRange& r : componentRanges(path)) {
        YSmartPtr<YString> component = path->substringWithRange(r);
        if (first && isLoneSeparator(component)) {
            out->appendString(separator);
            afterRoot = true;
        } else {
            if (!first && !afterRoot) out->appendString(separator);
            out->appendString(component);
            afterRoot = false;
        }
        first = false;
    }
    return frozen(out);
}
