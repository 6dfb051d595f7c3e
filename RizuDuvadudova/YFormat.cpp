#include "RizuDuvadudova/YFormat.h"

#include "RizuDuvadudova/MTextOutput.h"
#include "RizuDuvadudova/YUTF8.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

// ---- targets --------------------------------------------------------------------------------

void YFormatTarget::writeRange(const YString* text, uint64_t location, uint64_t length)
{
    if (length == 0) return;
    if (string_)
        string_->appendStringRange(text, location, length);
    else
        output_->writeStringRange(text, location, length);
}

void YFormatTarget::writeUnits(const YUniChar* units, uint64_t count)
{
    if (count == 0) return;
    if (string_)
        string_->appendCharacters(units, count);
    else
        output_->writeCharacters(units, count);
}

void YFormatTarget::writeUnit(YUniChar unit)
{
    if (string_)
        string_->appendCharacter(unit);
    else
        output_->writeCharacter(unit);
}

void YFormatTarget::writeRepeated(YUniChar unit, uint64_t count)
{
    if (count == 0) return;
    if (string_)
        string_->appendRepeatedCharacter(unit, count);
    else
        output_->writeCharacterRepeated(unit, count);
}

void YFormatTarget::writeUTF8(const char* text)
{
    if (string_)
        string_->appendCString(text, kYStringEncodingUTF8);
    else
        output_->writeCString(text, kYStringEncodingUTF8);
}

void YFormatTarget::writeString(const YString* text)
{
    if (string_)
        string_->appendString(text);
    else
        output_->writeString(text);
}

// ---- integers -------------------------------------------------------------------------------

namespace {

YUniChar signUnit(bool negative, uint32_t flags)
{
    if (negative) return u'-';
    if (flags & kYFormatPlusSign) return u'+';
    if (flags & kYFormatSpaceForPlus) return u' ';
    return 0;
}

uint64_t fieldPadding(int32_t width, uint64_t used)
{
    return width > 0 && uint64_t(width) > used ? width - used : 0;
}

} // namespace

void YFormatWriteUnsigned(YFormatTarget& target, uint64_t magnitude, unsigned base, bool negative,
                          int32_t width, int32_t precision, uint32_t flags)
{
    const char* digitSet = (flags & kYFormatLowerCaseHex) ? "0123456789abcdef" : "0123456789ABCDEF";
    YUniChar digits[66];
    YUniChar* end = digits + sizeof digits / sizeof digits[0];
    YUniChar* p = end;
    // As in C, a zero printed with precision 0 has no digits at all.
    if (magnitude != 0 || precision != 0) {
        do {
            *--p = YUniChar(digitSet[magnitude % base]);
            magnitude /= base;
        } while (magnitude);
    }
    const uint64_t digitCount = uint64_t(end - p);
    const YUniChar sign = signUnit(negative, flags);

    uint64_t zeros = 0;
    if (precision >= 0) {
        // A precision is the least number of digits, and it turns zero padding off.
        if (uint64_t(precision) > digitCount) zeros = uint64_t(precision) - digitCount;
    } else if (!(flags & kYFormatLeftJustify) && (flags & kYFormatZeroPad) && width > 0 &&
               uint64_t(width) >= digitCount + 1) {
        zeros = uint64_t(width) - digitCount;
        if (sign) --zeros; // the sign takes the place of the leftmost zero
    }
    const uint64_t content = digitCount + zeros + (sign ? 1 : 0);
    target.writeRepeated(u' ', fieldPadding(width, content));
    if (zeros <= uint64_t(p - digits) - 1) {
        // Common case: sign and zeros fit in front of the digits, one write for the field.
        for (uint64_t i = 0; i < zeros; ++i)
            *--p = u'0';
        if (sign) *--p = sign;
        target.writeUnits(p, uint64_t(end - p));
        return;
    }
    if (sign) target.writeUnit(sign);
    target.writeRepeated(u'0', zeros);
    target.writeUnits(p, digitCount);
}

void YFormatWriteInt(YFormatTarget& target, int32_t value, int32_t width, int32_t precision, uint32_t flags)
{
    const uint64_t magnitude = value < 0 ? uint64_t(-int64_t(value)) : uint64_t(value);
    YFormatWriteUnsigned(target, magnitude, 10, value < 0, width, precision, flags);
}

void YFormatWriteLong(YFormatTarget& target, int64_t value, int32_t width, int32_t precision, uint32_t flags)
{
    const uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    YFormatWriteUnsigned(target, magnitude, 10, value < 0, width, precision, flags);
}

// ---- doubles --------------------------------------------------------------------------------

namespace {

constexpr int32_t kDoubleFieldCap = 256;
constexpr int32_t kExactFractionDigits = 19;
constexpr double kTwoTo64 = 18446744073709551616.0;

constexpr uint64_t kPowersOfTen[] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull,
                                     10000000000000000000ull};

// Writes digits right to left in front of `p`; answers the new front.
YUniChar* prependDecimal(YUniChar* p, uint64_t value, int32_t minimumDigits)
{
    int32_t n = 0;
    do {
        *--p = YUniChar(u'0' + value % 10);
        value /= 10;
        ++n;
    } while (value);
    while (n++ < minimumDigits)
        *--p = u'0';
    return p;
}

// The integer part of a finite value of 2^64 or more, which is always a whole number: every digit.
YUniChar* prependHugeInteger(YUniChar* p, double x)
{
    char text[400];
    const int n = std::snprintf(text, sizeof text, "%.0f", x);
    for (int i = n - 1; i >= 0; --i)
        *--p = YUniChar(text[i]);
    return p;
}

// Integer part and the first `digits` (at most 19) fraction digits of |x|, rounded halves away
// from zero; false when the integer part does not fit 64 bits.
bool splitRounded(double x, int32_t digits, uint64_t& integer, uint64_t& fraction)
{
    const uint64_t scale = kPowersOfTen[digits];
    const double scaled = std::round(x * double(scale));
    if (scaled < kTwoTo64) {
        const uint64_t n = uint64_t(scaled);
        integer = n / scale;
        fraction = n % scale;
        return true;
    }
    if (!(x < kTwoTo64)) return false;
    integer = uint64_t(x);
    const double rest = std::round((x - double(integer)) * double(scale));
    fraction = uint64_t(rest);
    if (fraction >= scale) {
        fraction -= scale;
        ++integer;
    }
    return true;
}

} // namespace

void YFormatWriteDouble(YFormatTarget& target, double value, int32_t width, int32_t precision, uint32_t flags)
{
    if (width > kDoubleFieldCap) width = kDoubleFieldCap;
    if (precision < 0) precision = 6;
    if (precision > kDoubleFieldCap) precision = kDoubleFieldCap;

    YUniChar field[1024];
    YUniChar* end = field + sizeof field / sizeof field[0];
    YUniChar* p = end;
    const bool negative = value < 0;
    const double x = std::fabs(value);

    if (std::isnan(value) || std::isinf(value)) {
        const char* word = std::isnan(value) ? "nan" : "inf";
        for (int i = 2; i >= 0; --i)
            *--p = YUniChar(word[i]);
        if (const YUniChar sign = std::isnan(value) ? 0 : signUnit(negative, flags)) *--p = sign;
        target.writeRepeated(u' ', fieldPadding(width, uint64_t(end - p)));
        target.writeUnits(p, uint64_t(end - p));
        return;
    }

    const int32_t exactDigits = precision < kExactFractionDigits ? precision : kExactFractionDigits;
    uint64_t integer = 0, fraction = 0;
    const bool fits = splitRounded(x, exactDigits, integer, fraction);
    if (precision > 0) {
        for (int32_t i = exactDigits; i < precision; ++i)
            *--p = u'0';
        p = prependDecimal(p, fraction, exactDigits);
        *--p = u'.';
    }
    p = fits ? prependDecimal(p, integer, 1) : prependHugeInteger(p, x);
    if (flags & kYFormatZeroPad)
        while (end - p < width)
            *--p = u'0';
    if (const YUniChar sign = signUnit(negative, flags)) *--p = sign;
    target.writeRepeated(u' ', fieldPadding(width, uint64_t(end - p)));
    target.writeUnits(p, uint64_t(end - p));
}

// ---- strings and objects --------------------------------------------------------------------

void YFormatWriteUTF16(YFormatTarget& target, const YUniChar* units, int64_t length, int32_t width,
                       uint32_t flags)
{
    if (!units) return;
    const uint64_t n = length < 0 ? std::char_traits<char16_t>::length(units) : uint64_t(length);
    const uint64_t padding = fieldPadding(width, n);
    if (!(flags & kYFormatLeftJustify)) target.writeRepeated(u' ', padding);
    target.writeUnits(units, n);
    if (flags & kYFormatLeftJustify) target.writeRepeated(u' ', padding);
}

void YFormatWriteCString(YFormatTarget& target, const char* text, int32_t width, uint32_t flags)
{
    if (!text) return;
    const size_t length = std::strlen(text);
    YUniChar stackUnits[4096];
    YUniChar* units = stackUnits;
    std::unique_ptr<YUniChar[], void (*)(YUniChar*)> heap(nullptr, [](YUniChar* u) { YFree(u); });
    if (length > 4095) {
        heap.reset(static_cast<YUniChar*>(YMalloc(length * sizeof(YUniChar))));
        units = heap.get();
    }
    size_t count = 0;
    if (!YUTF8ToUTF16(text, length, units, &count)) return;
    YFormatWriteUTF16(target, units, int64_t(count), width, flags);
}

void YFormatWriteObject(YFormatTarget& target, const YObject* object)
{
    YSmartPtr<YString> description = object ? object->description() : nullptr;
    if (description)
        target.writeString(description);
    else
        target.writeUTF8("(null)");
}

// ---- the scanner ----------------------------------------------------------------------------

namespace {

// A format held by a string: literal runs are written as ranges of it.
struct StringFormat {
    const YString* format;
    const YUniChar* units;
    uint64_t length;

    void writeLiteral(YFormatTarget& target, uint64_t from, uint64_t to) const
    {
        target.writeRange(format, from, to - from);
    }
};

// A UTF-8 format: literal runs are decoded (ASCII directives need no decoding).
struct UTF8Format {
    const unsigned char* units;
    uint64_t length;

    void writeLiteral(YFormatTarget& target, uint64_t from, uint64_t to) const
    {
        const uint64_t n = to - from;
        if (n == 0) return;
        YUniChar stackUnits[512];
        YUniChar* out = stackUnits;
        std::unique_ptr<YUniChar[], void (*)(YUniChar*)> heap(nullptr, [](YUniChar* u) { YFree(u); });
        if (n > 512) {
            heap.reset(static_cast<YUniChar*>(YMalloc(n * sizeof(YUniChar))));
            out = heap.get();
        }
        size_t count = 0;
        if (YUTF8DecodeUTF16(units + from, n, out, &count) == kYUTF8Valid) target.writeUnits(out, count);
    }
};

// Up to ten decimal digits, kept within 32 bits.
template <class Format> int32_t parseNumber(const Format& f, uint64_t& i)
{
    int64_t value = 0;
    for (int n = 0; n < 10 && i < f.length && f.units[i] >= '0' && f.units[i] <= '9'; ++n, ++i)
        value = value * 10 + (f.units[i] - '0');
    return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

struct Directive {
    uint32_t flags = 0;
    int32_t width = 0;
    int32_t precision = -1;
    int longs = 0; // 0 none or h/hh, 1 "l", 2 "ll"
};

// Parses flags, width, precision and length; false when the format ends first.
template <class Format> bool parseDirective(const Format& f, uint64_t& i, Directive& spec)
{
    auto more = [&] { return i < f.length && f.units[i] != 0; };
    for (; more(); ++i) {
        const auto u = f.units[i];
        if (u == ' ')
            spec.flags |= kYFormatSpaceForPlus;
        else if (u == '+')
            spec.flags |= kYFormatPlusSign;
        else if (u == '-')
            spec.flags |= kYFormatLeftJustify;
        else if (u == '0')
            spec.flags |= kYFormatZeroPad;
        else
            break;
    }
    if (more() && f.units[i] >= '1' && f.units[i] <= '9') spec.width = parseNumber(f, i);
    if (more() && f.units[i] == '.') {
        ++i;
        spec.precision = parseNumber(f, i); // "%.f" is precision 0, as in C
    }
    if (more() && f.units[i] == 'h') {
        ++i;
        if (more() && f.units[i] == 'h') ++i;
    } else if (more() && f.units[i] == 'l') {
        ++i;
        spec.longs = 1;
        if (more() && f.units[i] == 'l') {
            ++i;
            spec.longs = 2;
        }
    }
    return more();
}

uint64_t readUnsigned(const Directive& spec, va_list& arguments)
{
    if (spec.longs == 2) return va_arg(arguments, unsigned long long);
    if (spec.longs == 1) return uint32_t(va_arg(arguments, unsigned long));
    return va_arg(arguments, unsigned int);
}

// One conversion; false for a unit that is no conversion (the directive is dropped).
bool convert(YFormatTarget& target, unsigned unit, const Directive& spec, va_list& arguments)
{
    auto writeUnsigned = [&](uint64_t magnitude, unsigned base, uint32_t extraFlags = 0) {
        YFormatWriteUnsigned(target, magnitude, base, false, spec.width, spec.precision,
                             spec.flags | extraFlags);
    };
    switch (unit) {
    case '%':
        target.writeUnit(u'%');
        return true;
    case 'd':
    case 'i':
        if (spec.longs == 2)
            YFormatWriteLong(target, va_arg(arguments, long long), spec.width, spec.precision, spec.flags);
        else if (spec.longs == 1)
            YFormatWriteInt(target, int32_t(va_arg(arguments, long)), spec.width, spec.precision, spec.flags);
        else
            YFormatWriteInt(target, va_arg(arguments, int), spec.width, spec.precision, spec.flags);
        return true;
    case 'u':
        writeUnsigned(readUnsigned(spec, arguments), 10);
        return true;
    case 'o':
        writeUnsigned(readUnsigned(spec, arguments), 8);
        return true;
    case 'b':
        writeUnsigned(readUnsigned(spec, arguments), 2);
        return true;
    case 'x':
        writeUnsigned(readUnsigned(spec, arguments), 16, kYFormatLowerCaseHex);
        return true;
    case 'X':
        writeUnsigned(readUnsigned(spec, arguments), 16);
        return true;
    case 'p':
        writeUnsigned(uint64_t(uintptr_t(va_arg(arguments, void*))), 16, kYFormatLowerCaseHex);
        return true;
    case 'c':
        target.writeUnit(YUniChar(int16_t(int8_t(va_arg(arguments, int) & 0xFF))));
        return true;
    case 'C':
        target.writeUnit(YUniChar(va_arg(arguments, int) & 0xFFFF));
        return true;
    case 's':
        if (spec.longs)
            YFormatWriteUTF16(target, va_arg(arguments, const YUniChar*), -1, spec.width, spec.flags);
        else
            YFormatWriteCString(target, va_arg(arguments, const char*), spec.width, spec.flags);
        return true;
    case 'S':
        YFormatWriteUTF16(target, va_arg(arguments, const YUniChar*), -1, spec.width, spec.flags);
        return true;
    case 'f':
        YFormatWriteDouble(target, va_arg(arguments, double), spec.width, spec.precision, spec.flags);
        return true;
    case 'Y':
    case 'O':
    case 'n':
    case '@':
        YFormatWriteObject(target, va_arg(arguments, const YObject*));
        return true;
    default:
        return false;
    }
}

template <class Format> int32_t formatWith(YFormatTarget& target, const Format& f, va_list arguments)
{
    va_list args;
    va_copy(args, arguments);
    int32_t conversions = 0;
    uint64_t literalStart = 0, i = 0;
    while (i < f.length && f.units[i] != 0) {
        if (f.units[i] != '%') {
            ++i;
            continue;
        }
        f.writeLiteral(target, literalStart, i);
        uint64_t j = i + 1;
        Directive spec;
        if (!parseDirective(f, j, spec)) {
            // Cut off by the end of the format: nothing more is written.
            literalStart = i = j;
            break;
        }
        if (convert(target, unsigned(f.units[j]), spec, args)) ++conversions;
        literalStart = i = j + 1;
    }
    f.writeLiteral(target, literalStart, i);
    va_end(args);
    return conversions;
}

int32_t formatString(YFormatTarget& target, const YString* format, va_list arguments)
{
    if (!format || format->length() == 0) return 0;
    return formatWith(target, StringFormat{format, format->UTF16String(), format->length()}, arguments);
}

int32_t formatUTF8(YFormatTarget& target, const char* format, va_list arguments)
{
    if (!format) return 0;
    return formatWith(target, UTF8Format{reinterpret_cast<const unsigned char*>(format), std::strlen(format)},
                      arguments);
}

} // namespace

int32_t YFormatV(YMutableString* target, const YString* format, va_list arguments)
{
    YFormatTarget t(target);
    return formatString(t, format, arguments);
}

int32_t YFormatV(MTextOutput* target, const YString* format, va_list arguments)
{
    YFormatTarget t(target);
    return formatString(t, format, arguments);
}

int32_t YFormatV(YMutableString* target, const char* format, va_list arguments)
{
    YFormatTarget t(target);
    return formatUTF8(t, format, arguments);
}

int32_t YFormatV(MTextOutput* target, const char* format, va_list arguments)
{
    YFormatTarget t(target);
    return formatUTF8(t, format, arguments);
}
